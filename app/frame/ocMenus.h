// The tables of every menu of the program (see ocMenuTable.h).
#pragma once

#include "frame/ocMenuTable.h"

#include <cstddef>

struct ocMenuOnBar
{
    const char* title;  // catalog key
    const ocMenuEntry* entries;
};

constexpr size_t ocMenuBarCount = 8;
constexpr size_t ocHelpMenuIndex = 7;
// File, Edit, Trim, New image, Image, View, Tools and Help.
extern const ocMenuOnBar ocMenuBarMenus[ocMenuBarCount];
extern const ocMenuEntry* const ocViewMenuItems;
// The mouse-mode labels whose letters after the tab are the drag and zoom hotkeys.
extern const char ocDragModeLabel[];
extern const char ocZoomModeLabel[];
// The Help Topics item's texts, which the frame completes when the batch help is installed.
extern const char ocHelpTopicsLabel[];
extern const char ocHelpTopicsHelp[];

// The ten wizard steps, in the wizard's order; label and help text are the step's title.
extern const ocMenuEntry ocWizardStepItems[];
// The import rotations in drop-down order (none, right 90, left 90, 180), then the two options.
extern const ocMenuEntry ocImportRotationItems[];
// The context menus.
extern const ocMenuEntry* const ocAdviceMenuItems;
extern const ocMenuEntry* const ocImageMenuItems;
extern const ocMenuEntry* const ocStitchMenuItems;
extern const ocMenuEntry* const ocThumbImageMenuItems;
