// The pump model dialog (template 248): the model list (472) and the head
// size list (473) of one pump, over a PumpModelForm that decides what they
// offer. OK takes the head size and the model name from the selections.
//
// Calling order: construct with the pump row, its stored head size and its
// instrument type; RunModal; on Accepted, HeadSize and ModelName.
#pragma once

#include <QDialog>
#include <string>

#include "TolkEditMgr/config/PumpModelForm.h"

class QComboBox;

class PumpModelDialog : public QDialog {
    Q_OBJECT

public:
    PumpModelDialog(int pumpRow, int headSize, const std::string& instrumentType,
                    QWidget* parent = nullptr);

    int HeadSize() const { return m_form.HeadSize(); }
    const std::string& ModelName() const { return m_form.ModelName(); }

    QComboBox* ModelList() const { return m_models; }
    QComboBox* HeadSizeList() const { return m_headSizes; }

public slots:
    void accept() override;

private:
    // Shows the form in the lists.
    void Refresh();

    PumpModelForm m_form;
    QComboBox* m_models;
    QComboBox* m_headSizes;
};
