// The control object as page script sees it: a QObject on the page's web
// channel whose invoke(name, arguments) calls the object's member of that
// name through IDispatch. Arguments and results cross as texts, numbers and
// booleans; anything else arrives empty.
#pragma once

#include <QObject>
#include <QVariant>

#include "Platform/com/Unknown.h"

namespace tolk {

class ControlObjectBridge : public QObject {
    Q_OBJECT

public:
    // `object` is kept without a reference; its owner keeps it alive.
    explicit ControlObjectBridge(IUnknown* object, QObject* parent = nullptr)
        : QObject(parent), m_object(object) {}

    // The member's result; an empty value when the object has no IDispatch,
    // no member of that name, or the call failed.
    Q_INVOKABLE QVariant invoke(const QString& name, const QVariantList& arguments);

private:
    IUnknown* m_object;
};

}  // namespace tolk
