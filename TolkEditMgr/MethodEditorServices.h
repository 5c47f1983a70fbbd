// What joins the method editor dialog through its hooks (MethodEditorHooks.h)
// from the registry settings and the outside programs, each installed by its
// own source file:
// - ApplySettings (after the first build of the slots): the editor settings
//   (EditorSettings.h) decide the Launch program and the bottom row; with a
//   system type the system controls are placed above the pages and the
//   dialog grows by their height. The first dialog of the process remembers
//   its height before that growth; later dialogs take it.
// - BuildSystemMenu (each time the system menu opens): a separator, the
//   profile items (SystemMenu.h) with the shown profile checked, and
//   "About Tolkware..." (459). SystemCommand: 459 shows the about box with
//   the product's version, 497 to 500 select a profile of the menu and
//   build its slots.
// - The reconciliation of the method at every build (MethodReconciliation.h).
// - Modify (484): the method goes to the Launch program through the
//   temporary method file (TempMethodFile.h); when the program ends with 0
//   the file's method replaces the method and the slots are built again.
//   While the program runs the dialog is disabled and its owner hears of it
//   (MethodEditorOwner::OutsideProgramRuns).
// GUI thread only.
#pragma once

class MethodEditorDialog;
class QMenu;

void ApplySettings(MethodEditorDialog& dialog);
void BuildSystemMenu(MethodEditorDialog& dialog, QMenu& menu);
void SystemCommand(MethodEditorDialog& dialog, int command);
void Modify(MethodEditorDialog& dialog);
