#include "decorations/ocDecoration.h"

#include <wx/listimpl.cpp>

WX_DEFINE_LIST(ListOfDecorations);

wxIMPLEMENT_DYNAMIC_CLASS(ocDecoration, wxObject);

ocDecoration::ocDecoration() = default;

ocDecoration::ocDecoration(const ocDecoration& o)
    : wxObject(),
      m_X(o.m_X),
      m_Y(o.m_Y),
      m_Width(o.m_Width),
      m_Height(o.m_Height),
      m_Visible(o.m_Visible),
      m_Enabled(o.m_Enabled),
      m_Immortal(o.m_Immortal),
      m_Movable(o.m_Movable)
{
}

ocDecoration::~ocDecoration() = default;

ocDecoration* ocDecoration::Clone() const
{
    return new ocDecoration(*this);
}
