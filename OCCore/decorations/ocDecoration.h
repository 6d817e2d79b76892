// An overlay object in the pixel coordinates of one image: the base of every decoration kind.
// Images own their decorations; windows edit clones of them.
#pragma once

#include "services/ocCoreApi.h"
#include "decorations/ocRect.h"

#include <wx/list.h>
#include <wx/object.h>

class ocWindow;

class OCCORE_API ocDecoration : public wxObject
{
    wxDECLARE_DYNAMIC_CLASS(ocDecoration);

public:
    ocDecoration();
    // A copy is never selected, shown in no window and unchanged.
    ocDecoration(const ocDecoration& other);
    ocDecoration& operator=(const ocDecoration&) = delete;
    ~ocDecoration() override;

    // A new decoration of the same class and state; the caller owns it.
    virtual ocDecoration* Clone() const;

    int32_t m_X = 0;
    int32_t m_Y = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    bool m_Visible = false;
    bool m_Enabled = false;
    bool m_Selected = false;
    bool m_Immortal = false;
    bool m_Movable = true;
    ocWindow* m_Window = nullptr;
    bool m_Changed = false;
};

// Deletes its entries only while its delete-contents flag is set.
WX_DECLARE_LIST_WITH_DECL(ocDecoration, ListOfDecorations, class OCCORE_API);
