// The reconciliation of a method with the configured system, run at every
// build of the editor dialog's slots: the method loses the module sections
// (direct children of its root element) that the slots cannot show, and the
// user hears of generic-pump sections that are missing or removed.
//
// Section names, n the pump slot + 1: "Vordel<n>" (Ixtal pump),
// "Tamber-<n>", "Fennick-<n>", "GenericPump-<n>"; "Rivok", "Corrin",
// "Pexin".
// - A present pump slot keeps the section of its own kind and loses those
//   of the other three kinds, silently.
// - The organizer, heater and Pexin sections go, silently, when their slot
//   is not present.
// - A present generic pump without its section makes the method one with a
//   missing section (the generic pump page adds its default when the slot
//   is shown); a generic-pump section of a slot that is not present goes
//   and makes the method reduced.
// Without Qt; the message is a call on the message-box hook.
#pragma once

#include "Platform/xml/XmlDom.h"
#include "TolkEditMgr/EditorSlots.h"

class ZolanMethod;

enum class Reconciliation { Fits, Reduced, SectionMissing };

inline constexpr const char* kSectionMissingMessage =
    "Vordel method is incompatible with configuration, default instrument method will be added.";
inline constexpr const char* kReducedMessage =
    "Vordel method is incompatible with configuration, instrument method will be removed.";

// Changes the document in place; a document without a root element stays
// as it is (Fits). A missing section outweighs a removed one.
Reconciliation ReconcileDocument(const tolk::XmlDocument& document, const EditorSlots& records);

// Reconciles the method's document and, unless the method is a new one,
// shows the message of a missing section or else of a reduced method.
void ReconcileMethod(ZolanMethod& method, const EditorSlots& records, bool newMethod);
