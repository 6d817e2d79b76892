// The wizard bar: the panel that holds the wizard's pages and shows one of them, the active page.
#pragma once

#include <wx/panel.h>

class ocWiz;

class ocWizard : public wxPanel
{
public:
    explicit ocWizard(wxWindow* parent) : wxPanel(parent) {}

    void SetActivePage(ocWiz* page) { m_ActivePage = page; }
    ocWiz* GetActivePage() const { return m_ActivePage; }

private:
    ocWiz* m_ActivePage = nullptr;
};
