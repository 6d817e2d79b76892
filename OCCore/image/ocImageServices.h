// The application services the image model reports through: message boxes and the progress
// stack. Kept in one place so that pixel code never reaches for the application object itself.
#pragma once

#include <wx/string.h>

namespace ocImageServices
{
// Shows a finished text with the given message-box style; returns the answer.
int MessageBox(const wxString& text, unsigned int style);
// How many texts MessageBox has shown so far, so that a caller can tell whether a step it ran
// has already spoken to the user.
unsigned long MessagesShown();
// One progress level without a Cancel button.
void ShowProgress(const wxString& text);
// One progress level the user may stop as `option` says (1 interrupt, 2 cancel); `action` names
// the operation in the stop messages.
void ShowProgress(const wxString& text, int option, const wxString& action);
void UpdateProgress(double fraction);
void HideProgress();
// True once the user has cancelled the enclosing operation.
bool Cancelled();
// True once the user has stopped the enclosing operation in any way (interrupted or cancelled).
bool Stopped();
// The number of converted pixels from which the raster's colour conversion shows progress;
// 0 shows none.
int ColorProgressThreshold();
} // namespace ocImageServices
