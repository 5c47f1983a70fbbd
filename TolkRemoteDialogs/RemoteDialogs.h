// The remote library's dialogs for a program that shows them: the search
// dialog that Remote::FindInstruments runs when asked to show one, with its
// instrument menu, the serial-number and the visual-identify dialogs.
#pragma once

// Makes FindInstruments(1, 1) run the search dialog in this process; the
// first call installs it, later ones do nothing. Call it on the GUI thread
// of a QApplication. A search asked for a dialog on another thread goes on
// without one (and leaves the selection as it was).
void InitRemoteDLLResources();
