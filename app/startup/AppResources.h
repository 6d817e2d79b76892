// The program's context and drop-down menus. The four context menus are held by the core, which
// hands them out for the image under the pointer; the two drop-down menus belong to toolbar
// tools. The application makes them once and re-translates them after a language change.
#pragma once

class wxMenu;

class AppResources
{
public:
    // Each returns a new menu that the caller owns.
    static wxMenu* CreateAdviceMenu();
    static wxMenu* CreateImageMenu();
    static wxMenu* CreateStitchMenu();
    static wxMenu* CreateThumbImageMenu();
    static wxMenu* CreateRotateImportedMenu();
    static wxMenu* CreateRestartWizardMenu();

    // Give a menu made by the function of the same name its texts in the current language.
    static void RelabelAdviceMenu(wxMenu* menu);
    static void RelabelImageMenu(wxMenu* menu);
    static void RelabelStitchMenu(wxMenu* menu);
    static void RelabelThumbImageMenu(wxMenu* menu);
    static void RelabelRotateImportedMenu(wxMenu* menu);
    static void RelabelRestartWizardMenu(wxMenu* menu);
};
