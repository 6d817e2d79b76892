/*
 * Builds the program's popup menus from the item tables of ocMenus.h and later gives them new
 * texts from the same tables. Each Create function has a Relabel partner, and the two must name
 * the same table, because Relabel works on a menu that Build made earlier. Nothing is stored here:
 * the caller keeps the pointer between the two calls, and the menu object stays the same across a
 * language change.
 */
#include "startup/AppResources.h"

#include "frame/ocMenus.h"

#include <wx/menu.h>

wxMenu* AppResources::CreateAdviceMenu()
{
    return ocMenuTable::Build(ocAdviceMenuItems);
}

wxMenu* AppResources::CreateImageMenu()
{
    return ocMenuTable::Build(ocImageMenuItems);
}

wxMenu* AppResources::CreateStitchMenu()
{
    return ocMenuTable::Build(ocStitchMenuItems);
}

wxMenu* AppResources::CreateThumbImageMenu()
{
    return ocMenuTable::Build(ocThumbImageMenuItems);
}

wxMenu* AppResources::CreateRotateImportedMenu()
{
    return ocMenuTable::Build(ocImportRotationItems);
}

wxMenu* AppResources::CreateRestartWizardMenu()
{
    return ocMenuTable::Build(ocWizardStepItems);
}

void AppResources::RelabelAdviceMenu(wxMenu* menu)
{
    ocMenuTable::Relabel(menu, ocAdviceMenuItems);
}

void AppResources::RelabelImageMenu(wxMenu* menu)
{
    ocMenuTable::Relabel(menu, ocImageMenuItems);
}

void AppResources::RelabelStitchMenu(wxMenu* menu)
{
    ocMenuTable::Relabel(menu, ocStitchMenuItems);
}

void AppResources::RelabelThumbImageMenu(wxMenu* menu)
{
    ocMenuTable::Relabel(menu, ocThumbImageMenuItems);
}

void AppResources::RelabelRotateImportedMenu(wxMenu* menu)
{
    ocMenuTable::Relabel(menu, ocImportRotationItems);
}

void AppResources::RelabelRestartWizardMenu(wxMenu* menu)
{
    ocMenuTable::Relabel(menu, ocWizardStepItems);
}
