// What the pump model dialog shows and decides, without a window: the
// model and pump-head size of a pump the suite cannot identify itself, a
// pump of the Tamber family (Tamber, Pallin, Pinnet, Delvorn, Sallet,
// Sallevo) or a Fennick binary pump. The head size limits the flow that the
// method pages allow; the configuration dialog stores it with the model name
// in the pump's module configuration.
//
//   family   models, in list order                 head sizes (µL)
//   Fennick  FennickLite / Fennick / FennickPlus   50 / 100 / 225, tied to the model
//            Binary HPLC Pump
//   Tamber   "Tamber Pump"                         100, 225
//            "Pallin Pump", "Pinnet Pump"          50
//            "Delvorn", "Sallet"                   500
//            "Sallevo"                             1000
//            any other text                        50, 100, 225, 400, 500, 1000
//
// A Tamber-family pump is offered the models that fit its stored head size
// (all six for a size none of them has) and then the sizes of the chosen
// model; a Fennick pump is offered its three models, the size following the
// model.
#pragma once

#include <string>
#include <vector>

// The head sizes a Tamber-family model offers.
std::vector<std::string> TamberHeadSizes(const std::string& model);
// The Tamber-family models that fit a stored head size.
std::vector<std::string> TamberModelsForHeadSize(int headSize);

class PumpModelForm {
public:
    // The pump row (0 to 2), its stored head size and its instrument type
    // (the type identifier of its list entry: "Fennick", or a Tamber type).
    void Setup(int pumpRow, int headSize, const std::string& instrumentType);
    // Fills the lists and selects from the stored head size.
    void Initialise();
    // The user chose model `index`: the head sizes follow.
    void OnModelChanged(int index);
    // The user chose head size `index` (a Tamber-family pump only).
    void OnHeadSizeChanged(int index) { m_headSizeIndex = index; }
    // OK: the results from the selected entries.
    void OnOK();

    const std::string& Caption() const { return m_caption; }
    const std::vector<std::string>& Models() const { return m_models; }
    const std::vector<std::string>& HeadSizes() const { return m_headSizes; }
    int ModelIndex() const { return m_modelIndex; }
    int HeadSizeIndex() const { return m_headSizeIndex; }
    bool HeadSizeEnabled() const { return !IsFennick(); }

    // Results after OK.
    int HeadSize() const { return m_headSize; }
    const std::string& ModelName() const { return m_modelName; }

private:
    bool IsFennick() const { return m_instrumentType == "Fennick"; }
    static std::string Entry(const std::vector<std::string>& list, int index);

    std::vector<std::string> m_models;
    std::vector<std::string> m_headSizes;
    int m_headSizeIndex = -1;
    int m_modelIndex = -1;
    int m_pumpRow = 0;
    int m_headSize = 0;
    std::string m_modelName;
    std::string m_instrumentType;
    std::string m_caption = "Halvor Tamber Family Pump";
};
