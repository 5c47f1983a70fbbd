// The small outside pump editor of the generic pump page's tests
// (TestPumpEditor.h).
#include "TolkEditMgr/tests/helpers/TestPumpEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "Platform/com/Bstr.h"
#include "Platform/com/CComVariant.h"
#include "Platform/com/ClassFactory.h"
#include "Platform/com/ComObject.h"
#include "Platform/com/Dispatch.h"
#include "Platform/xml/XmlDom.h"
#include "TolkEditMgr/control/ZolanEditMgr.h"

namespace {

// Shared by all editors of the library and by TestPumpEditorState, so setting `refuse` there takes
// effect at an editor's next Validate.
TestPumpEditorRecord& State() {
    static TestPumpEditorRecord state;
    return state;
}

// Converts into a local variant and leaves the argument as it was. An argument that can't become
// text, or a null string, gives an empty text, which EditMethod takes as no XML.
std::string Text(const VARIANTARG& argument) {
    CComVariant text;
    if (FAILED(text.ChangeType(VT_BSTR, &argument)) || !text.bstrVal) return {};
    return tolk::BstrToUtf8(text.bstrVal);
}

// The "?" lets the journal show that an argument came but was no number.
std::string Number(const VARIANTARG& argument) {
    CComVariant number;
    if (FAILED(number.ChangeType(VT_I4, &argument))) return "?";
    return std::to_string(number.lVal);
}

// Looks at direct children alone and takes the first of that name. Without a match the node is
// empty and tests false, which ShowFlow and Validated rely on.
tolk::XmlNode Child(const tolk::XmlNode& parent, const char* name) {
    for (const tolk::XmlNode& child : parent.Children())
        if (child.Name() == name) return child;
    return {};
}

class TestPumpEditor final : public tolk::ComObject<IDispatch, IEmbeddedControl> {
public:
    // Counts before it takes the number, so the first editor is 1; a released editor's number is
    // not given out again unless the test resets `made`.
    TestPumpEditor() : m_number(++State().made) {}
    ~TestPumpEditor() override {
        Log("Released");
        // The container owns the widget and may have deleted it already. The QPointer is null then
        // and the delete does nothing; otherwise the widget leaves its container here, with the
        // field inside it.
        delete m_widget.data();
    }

    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    // Calls are told apart by identifier and argument count together; a known identifier with
    // another count ends in DISP_E_MEMBERNOTFOUND.
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT*) override {
        VARIANTARG* args = params->rgvarg;
        const UINT count = params->cArgs;
        if (member == 1 && count == 4) {
            // Dispatch arguments arrive last first: args[3] is the method's name, args[2] its XML,
            // args[1] the configuration and args[0] the options.
            EditMethod(Text(args[3]), Text(args[2]), Text(args[1]), Number(args[0]));
            if (result) *result = CComVariant(0);
            return S_OK;
        }
        if (member == 3 && count == 1) {
            Log("CancelEdit " + Number(args[0]));
            return S_OK;
        }
        // The method can be handed back through the result alone, so a call without one is not
        // taken as Validate and leaves no journal entry.
        if (member == 4 && count == 1 && result) {
            Log("Validate");
            // The result counts as uninitialized on entry, so it is initialized rather than
            // cleared. The string put into it belongs to the caller.
            VariantInit(result);
            result->vt = VT_BSTR;
            result->bstrVal = tolk::BstrFromUtf8(Validated().c_str());
            return S_OK;
        }
        if (member == 5 && (flags & DISPATCH_PROPERTYPUT) && count == 1) {
            Log("Options " + Number(args[0]));
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT Embed(QWidget* container, QWidget** widget) override {
        Log("Embed");
        m_widget = new QWidget(container);
        m_widget->setObjectName("TestPumpEditor");
        m_widget->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(m_widget);
        // The page hides the control's upper 40 pixels.
        layout->addSpacing(40);
        layout->addWidget(new QLabel("Test pump editor", m_widget));
        layout->addWidget(new QLabel("Flow (mL/min):", m_widget));
        m_flow = new QLineEdit(m_widget);
        m_flow->setObjectName("Flow");
        layout->addWidget(m_flow);
        layout->addStretch(1);
        // Embed and EditMethod may come in either order. Both end in ShowFlow, which waits until
        // there is a field and a method, so the later of the two fills the field.
        ShowFlow();
        *widget = m_widget;
        return S_OK;
    }
    HRESULT DoVerb(LONG) override { return E_NOTIMPL; }

private:
    void Log(const std::string& call) {
        State().journal.push_back("#" + std::to_string(m_number) + " " + call);
    }
    void EditMethod(const std::string& name, const std::string& xml, const std::string& config,
                    const std::string& options) {
        Log("EditMethod " + name + "|" + xml + "|" + config + "|" + options);
        // A fresh document drops the method edited before, with any flow that Validated wrote into
        // it.
        m_method = tolk::XmlDocument::Create();
        // XML that doesn't load is treated like empty XML: the default method takes its place and
        // the field shows 1.5.
        if (xml.empty() || !m_method.LoadXml(xml)) m_method.LoadXml(kTestPumpDefaultXml);
        ShowFlow();
    }
    void ShowFlow() {
        if (!m_flow || !m_method) return;
        const tolk::XmlNode flow = Child(m_method.DocumentElement(), "Flow");
        // A method without a Flow element clears the field, so the flow of the method before it
        // doesn't stay on show.
        m_flow->setText(flow ? QString::fromStdString(flow.Text()) : QString());
    }
    // Writes the field's text into the held method and answers the whole of it, so the other
    // elements pass through unchanged. With the default method and "2.0" typed, RunTime stays 1.00
    // and Flow becomes 2.0. The text is not checked as a number. Before Embed, or once the widget
    // is gone, the method is answered as it stands.
    std::string Validated() {
        if (State().refuse || !m_method) return {};
        const tolk::XmlNode root = m_method.DocumentElement();
        if (m_flow) {
            // A Flow element is updated but not added when the method has none.
            if (const tolk::XmlNode flow = Child(root, "Flow"))
                flow.SetText(m_flow->text().toStdString());
        }
        return root.Xml();
    }

    int m_number;
    tolk::XmlDocument m_method;
    // Guarded pointers, because the container can delete the widget and its field while the editor
    // lives on.
    QPointer<QWidget> m_widget;
    QPointer<QLineEdit> m_flow;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid,
                                                                            REFIID iid,
                                                                            void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_TestPumpEditor) return CLASS_E_CLASSNOTAVAILABLE;
    // One factory for the library's lifetime, held by the reference detached here.
    static IClassFactory* factory = tolk::ClassFactory::Of<TestPumpEditor>().Detach();
    return factory->QueryInterface(iid, object);
}

extern "C" __attribute__((visibility("default"))) TestPumpEditorRecord* TestPumpEditorState() {
    return &State();
}
