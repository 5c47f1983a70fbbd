// ModelPage: the base of the thin page widgets. It owns the page's owner
// and its model (made by the page from the owner), is the model's window,
// and hands the editor's calls to the model: loading, saving, completing
// the edit and the activation, which loads the model the first time and
// then lets the page do its own part (OnActivated). The page's children go
// before the model does, so no control outlives what it shows.
#pragma once

#include <functional>
#include <memory>

#include "TolkCommon/controls/EditorPage.h"
#include "TolkEditMgr/pages/PageModel.h"
#include "TolkEditMgr/pages/PageWidget.h"

class ModelPage : public EditorPage {
    Q_OBJECT

public:
    ~ModelPage() override;

    PageModel& BaseModel() { return *m_model; }

    void LoadFromMethod() override { m_model->LoadFromMethod(); }
    void SaveToMethod() override { m_model->SaveToMethod(); }
    bool CompleteEdit() override { return m_model->CompleteEdit(); }
    bool OnSetActive() override;

protected:
    using ModelMaker = std::function<std::unique_ptr<PageModel>(PageOwner& owner)>;
    // The maker of a Model(owner, arguments...).
    template <class Model, class... Arguments>
    static ModelMaker MakerOf(Arguments... arguments) {
        return [arguments...](PageOwner& owner) {
            return std::make_unique<Model>(owner, arguments...);
        };
    }

    ModelPage(unsigned templateId, QDialog* dialog, std::unique_ptr<PageOwner> owner,
              const ModelMaker& makeModel);

    PageOwner& Owner() { return *m_owner; }
    // After each activation, once the model is loaded.
    virtual void OnActivated() {}

private:
    std::unique_ptr<PageOwner> m_owner;
    std::unique_ptr<PageModel> m_model;
    EditorPageWindow m_window{*this};
};
