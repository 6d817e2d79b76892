/*
 * Shows and edits a 5 x 5 filter kernel and keeps its cells in step with the chosen type and
 * shape. The members hold the state and validators tie the controls to them, so a handler first
 * reads the window, then changes members, writes them back and calls Preview; a member changed
 * before the read would be overwritten by it. Preview hands the settings to the window's
 * ocFilterImage stage and has the result shown. Update-UI handlers open or lock controls from
 * m_Type and m_Separable, and the document and profile methods copy the same members to and from
 * storage.
 */
#include "dialogs/ocFilter.h"

#include "decorations/ocActivatedWindow.h"
#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocProfileKeys.h"
#include "dialogs/ocRadioValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"
#include "stages/ocFilterImage.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/valgen.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocFilter, ocCompletion);

// Cells and shape boxes are served by id ranges, so the ids inside a range must stay consecutive:
// 25 cells from ID_FIRST_CELL to ID_LAST_CELL, then circular, separable and normalize from
// ID_CIRCULAR to ID_NORMALIZE. The 5 x 5 button can share On3x3 because that handler reads the
// type from the window instead of assuming one.
wxBEGIN_EVENT_TABLE(ocFilter, ocCompletion)
    EVT_COMMAND_RANGE(ocFilter::ID_FIRST_CELL, ocFilter::ID_LAST_CELL, wxEVT_TEXT, ocFilter::OnKUpdated)
    EVT_COMMAND_RANGE(ocFilter::ID_FIRST_CELL, ocFilter::ID_LAST_CELL, wxEVT_TEXT_ENTER, ocFilter::OnKEnter)
    EVT_UPDATE_UI_RANGE(ocFilter::ID_FIRST_CELL, ocFilter::ID_LAST_CELL, ocFilter::OnKUpdate)
    EVT_RADIOBUTTON(ocFilter::ID_3X3, ocFilter::On3x3)
    EVT_RADIOBUTTON(ocFilter::ID_5X5, ocFilter::On3x3)
    EVT_RADIOBUTTON(ocFilter::ID_SHARPEN, ocFilter::OnSharpen)
    EVT_COMMAND_SCROLL(ocFilter::ID_GENERATOR, ocFilter::OnGenerate)
    EVT_UPDATE_UI(ocFilter::ID_GENERATOR, ocFilter::OnGenerateUpdate)
    EVT_CHECKBOX(ocFilter::ID_HSYMMETRIC, ocFilter::OnHorizontal)
    EVT_CHECKBOX(ocFilter::ID_VSYMMETRIC, ocFilter::OnVertical)
    EVT_CHECKBOX(ocFilter::ID_CIRCULAR, ocFilter::OnCircular)
    EVT_CHECKBOX(ocFilter::ID_SEPARABLE, ocFilter::OnSeparable)
    EVT_CHECKBOX(ocFilter::ID_NORMALIZE, ocFilter::OnNormalize)
    EVT_UPDATE_UI(ocFilter::ID_HSYMMETRIC, ocFilter::OnSymmetricUpdate)
    EVT_UPDATE_UI(ocFilter::ID_VSYMMETRIC, ocFilter::OnSymmetricUpdate)
    EVT_UPDATE_UI_RANGE(ocFilter::ID_CIRCULAR, ocFilter::ID_NORMALIZE, ocFilter::OnShapeUpdate)
wxEND_EVENT_TABLE()

namespace
{
const char* const kFilterControlTool = "Filter control";
// 4 + 4 sqrt 2 and 4 + 2 sqrt 2: the ring of a sharpening kernel sums to minus its strength.
const double kDiagonalShare = -9.65685424949238;
// An edge cell weighs sqrt 2 times as much as a diagonal one. At strength 1 the four edges take 4
// / 6.828 = 0.586 and the four diagonals 4 / 9.657 = 0.414, together 1.
const double kEdgeShare = -6.82842712474619;
}  // namespace

// wxIMPLEMENT_DYNAMIC_CLASS needs a constructor without arguments; the dialog it makes has no
// document, image or parent.
ocFilter::ocFilter() : ocFilter(nullptr, nullptr, nullptr, wxString(), wxDefaultPosition)
{
}

ocFilter::ocFilter(ocPanoramaDoc* doc, ocImage* image, wxWindow* parent, wxString profile, const wxPoint& position)
    : ocCompletion(ID_DIALOG, kFilterControlTool, profile),
      m_HorizontallySymmetric(false),
      m_VerticallySymmetric(false),
      m_CircularlySymmetric(false),
      m_Separable(false),
      m_Normalize(false),
      m_Generator(0),
      m_Type(3)
{
    m_doc = doc;
    m_source = image;
    m_showsPreviewRect = true;
    // The arrays are cleared before any control exists, because CreateControls later stores the
    // cell pointers in m_Cells.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
        {
            m_Kernel[i][j] = 0;
            m_Cells[i][j] = nullptr;
        }
    // Called from a constructor, this virtual call stops at ocFilter::Create; an override in a
    // derived class is not reached.
    Create(parent, ID_DIALOG, kFilterControlTool, position, wxDefaultSize, ocDialogLayout::ToolStyle);
}

bool ocFilter::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                      long style)
{
    m_profileBox = nullptr;
    m_profileCombo = nullptr;
    ocDialogLayout::CreateTool(this, parent, id, title, pos, size, style);
    return true;
}

void ocFilter::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxComboBox* combo = nullptr;
    wxStaticBoxSizer* profileBox = ocDialogLayout::AddProfileBox(this, top, &combo);

    wxStaticBoxSizer* kernel = ocDialogLayout::CreateGroup(this, _("Filter kernel"), wxVERTICAL);
    wxGridSizer* cells = new wxGridSizer(5, 2, 2);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
        {
            // The id encodes the position row by row, and OnKEnter and OnKUpdate decode it again.
            // Each validator points straight at its kernel element, so m_Kernel has to stay where
            // it is while the controls live.
            m_Cells[i][j] = ocDialogLayout::CreateNumberField(this, ID_FIRST_CELL + 5 * i + j,
                                                              ocNumberValidator(&m_Kernel[i][j], "%.4g", nullptr), 55);
            cells->Add(m_Cells[i][j]);
        }
    kernel->Add(cells, 0, wxALL, 5);
    top->Add(kernel, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStaticBoxSizer* type = ocDialogLayout::CreateGroup(this, _("Filter type"), wxVERTICAL);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP opens the group. The other two buttons have no validator of their own, so m_Type
    // is bound through this first one.
    buttons->Add(new wxRadioButton(this, ID_3X3, _("3 x 3"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                                   ocRadioValidator(&m_Type, 0, true)),
                 0, wxALL, 3);
    buttons->Add(new wxRadioButton(this, ID_5X5, _("5 x 5")), 0, wxALL, 3);
    buttons->Add(new wxRadioButton(this, ID_SHARPEN, ocDialogLayout::ContextLabel("filter~Sharpen")), 0, wxALL, 3);
    type->Add(buttons);
    // The slider counts in hundredths of the sharpen strength, so 0 to 300 covers 0 to 3.
    type->Add(new wxSlider(this, ID_GENERATOR, 0, 0, 300, wxDefaultPosition, wxSize(200, -1), wxSL_HORIZONTAL,
                           wxGenericValidator(&m_Generator)),
              0, wxEXPAND | wxALL, 3);
    top->Add(type, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStaticBoxSizer* shape = ocDialogLayout::CreateGroup(this, _("Filter shape"), wxVERTICAL);
    const struct
    {
        int id;
        wxString label;
        bool* value;
    } boxes[] = {{ID_HSYMMETRIC, _("Horizontally symmetric"), &m_HorizontallySymmetric},
                 {ID_VSYMMETRIC, _("Vertically symmetric"), &m_VerticallySymmetric},
                 {ID_CIRCULAR, _("Circularly symmetric"), &m_CircularlySymmetric},
                 {ID_SEPARABLE, _("Separable"), &m_Separable},
                 {ID_NORMALIZE, _("Normalize"), &m_Normalize}};
    for (const auto& box : boxes)
        shape->Add(new wxCheckBox(this, box.id, box.label, wxDefaultPosition, wxDefaultSize, 0,
                                  wxGenericValidator(box.value)),
                   0, wxALL, 3);
    top->Add(shape, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    ocProfile::CreateControls(profileBox, combo);
}

wxString ocFilter::ApplyQ()
{
    return _("Apply filter?");
}

// The value goes into m_Kernel first, because the cell's validator reads it from there. Without a
// control for the cell only the number is stored.
void ocFilter::KSetIJ(int i, int j, double value)
{
    m_Kernel[i][j] = value;
    if (m_Cells[i][j])
        m_Cells[i][j]->GetValidator()->TransferToWindow();
}

void ocFilter::Spread(double v, std::initializer_list<std::pair<int, int>> cells)
{
    for (const std::pair<int, int>& cell : cells)
        if (cell.first >= 0 && cell.second >= 0)
            KSetIJ(cell.first, cell.second, v);
}

// Only the inner nine cells are touched; the sixteen outer ones keep their values. The flags name
// what is derived: the slider handler sets the centre from the strength, the other callers set the
// slider from the centre.
void ocFilter::MakeSharpen(double amount, bool setCentre, bool setGenerator)
{
    // A strength of -1 means a centre of 0, as in a kernel that is still all zero; the ring and
    // the slider are then left alone.
    if (amount + 1 == 0)
        return;
    if (setGenerator)
        m_Generator = static_cast<int>(std::nearbyint(100 * amount));
    if (setCentre)
        m_Kernel[2][2] = 1 + amount;
    // For a strength of 0.5 the diagonals become -0.0518 and the edges -0.0732. The ring adds up
    // to -0.5, and with a centre of 1.5 the kernel sums to 1.
    m_Kernel[1][1] = m_Kernel[1][3] = m_Kernel[3][1] = m_Kernel[3][3] = amount / kDiagonalShare;
    m_Kernel[1][2] = m_Kernel[2][1] = m_Kernel[2][3] = m_Kernel[3][2] = amount / kEdgeShare;
}

// The kernel as the outer product of its middle row, scaled so that the centre keeps its value.
void ocFilter::MakeSeparable(int i, int j)
{
    // While the kernel is separable only the middle row is open for editing, so i is 2 here. An
    // edit of (2, 1) is copied to (2, 3), (1, 2) and (3, 2); the centre has no mirrors.
    if (j != 2)
    {
        const double v = m_Kernel[i][j];
        KSetIJ(i, 4 - j, v);
        KSetIJ(j, i, v);
        KSetIJ(4 - j, i, v);
    }
    // With a centre of 4, an inner value of 2 and an outer one of 1, d is 2 and u is {0.5, 1, 2,
    // 1, 0.5}. Cell (1, 1) becomes 1, (0, 1) 0.5 and (0, 0) 0.25. A zero centre gives zeros
    // instead of a division by zero.
    const double c = m_Kernel[2][2];
    const double d = c > 0 ? std::sqrt(c) : c < 0 ? -std::sqrt(-c) : 0;
    const double outer = d == 0 ? 0 : m_Kernel[2][0] / d;
    const double inner = d == 0 ? 0 : m_Kernel[2][1] / d;
    const double u[5] = {outer, inner, d, inner, outer};
    // Index 2 is left out, so the middle row and column keep the values they were given.
    for (int r : {0, 1, 3, 4})
        for (int s : {0, 1, 3, 4})
            m_Kernel[r][s] = u[r] * u[s];
}

// Reads the whole window, then lets the first matching rule decide which other cells follow.
// Sharpen and separable rebuild cells by formula, while the symmetries copy the edited value.
// Circular is tested before the plain symmetries because it switches both of them on as well.
void ocFilter::OnKEnterIJ(int i, int j)
{
    m_unappliedChanges = true;
    TransferDataFromWindow();
    const double v = m_Kernel[i][j];
    // Mirrored indices, or -1 where a cell lies on the axis of that mirror.
    const int mj = j != 2 ? 4 - j : -1, mi = i != 2 ? 4 - i : -1;
    const bool both = mi >= 0 && mj >= 0;
    if (m_Type == FilterSharpen)
        MakeSharpen(m_Kernel[2][2] - 1, false, true);
    else if (m_Separable)
        MakeSeparable(i, j);
    else if (m_CircularlySymmetric)
    {
        // An edit of (0, 1) reaches (0, 3), (4, 1) and (4, 3), then with row and column exchanged
        // (1, 0), (3, 0), (1, 4) and (3, 4). For (2, 1) mi is -1, so just (2, 3), (1, 2) and (3,
        // 2) are written.
        Spread(v, {{i, mj}, {mi, j}, {both ? mi : -1, mj}});
        if (i != j)
            Spread(v, {{j, i}, {mj, i}, {j, mi}, {both ? mj : -1, mi}});
    }
    else if (m_HorizontallySymmetric && m_VerticallySymmetric)
        Spread(v, {{i, mj}, {mi, j}, {both ? mi : -1, mj}});
    else if (m_HorizontallySymmetric)
        Spread(v, {{i, mj}});
    else if (m_VerticallySymmetric)
        Spread(v, {{mi, j}});
    TransferDataToWindow();
    Preview();
}

// The stage must have the new settings before the preview is made, or it would show the previous
// ones.
void ocFilter::Preview()
{
    UpdateResultImage();
    PreviewResultImage();
}

void ocFilter::UpdateResultImage()
{
    m_unappliedChanges = true;
    // Without a window, or when its result image is not an ocFilterImage, the change is merely
    // marked as unapplied.
    ocFilterImage* stage = m_window ? dynamic_cast<ocFilterImage*>(m_window->GetResultImage()) : nullptr;
    if (!stage)
        return;
    stage->SetCircularlySymmetric(m_CircularlySymmetric);
    stage->SetFilterGeneration(m_Generator / 100.0);
    stage->SetHorizontallySymmetric(m_HorizontallySymmetric);
    stage->SetKernel(m_Kernel);
    stage->SetNormalize(m_Normalize);
    stage->SetSeparable(m_Separable);
    stage->SetStyle(m_Type);
    stage->SetVerticallySymmetric(m_VerticallySymmetric);
}

void ocFilter::OnKUpdated(wxCommandEvent& event)
{
    ocTextCtrl* cell = dynamic_cast<ocTextCtrl*>(event.GetEventObject());
    // Text events also arrive when the program fills a cell; IsModified keeps those from counting
    // as an edit.
    if (cell && cell->IsModified())
        m_unappliedChanges = true;
}

void ocFilter::OnKEnter(wxCommandEvent& event)
{
    // With k = 13 the cell is row 2, column 3.
    const int k = event.GetId() - ID_FIRST_CELL;
    OnKEnterIJ(k / 5, k % 5);
}

void ocFilter::OnKUpdate(wxUpdateUIEvent& event)
{
    const int k = event.GetId() - ID_FIRST_CELL;
    const int i = k / 5, j = k % 5;
    const bool inner = j >= 1 && j <= 3;
    bool enable;
    // The middle row stays open for a separable kernel, since the rest is rebuilt from it. The
    // outermost cells open only for 5 x 5, and sharpen locks the whole grid.
    if (i == 2)
        enable = inner ? m_Type != FilterSharpen : m_Type == FilterKernel5x5;
    else if ((i == 1 || i == 3) && inner)
        enable = m_Type != FilterSharpen && !m_Separable;
    else
        enable = m_Type == FilterKernel5x5 && !m_Separable;
    event.Enable(enable);
}

void ocFilter::On3x3(wxCommandEvent&)
{
    TransferDataFromWindow();
    TransferDataToWindow();
    Preview();
}

void ocFilter::OnSharpen(wxCommandEvent&)
{
    TransferDataFromWindow();
    // Set after the read, which brings in the new type and would otherwise restore the old box
    // states. The shape boxes are locked for sharpen, so the user cannot change these values until
    // another type is chosen.
    m_Normalize = m_HorizontallySymmetric = m_VerticallySymmetric = m_CircularlySymmetric = true;
    m_Separable = false;
    // The strength follows from the centre the kernel already has.
    MakeSharpen(m_Kernel[2][2] - 1, false, true);
    TransferDataToWindow();
    Preview();
}

void ocFilter::OnGenerate(wxScrollEvent& event)
{
    const wxEventType kind = event.GetEventType();
    // This event closes a movement that other scroll events have already reported, so handling it
    // would repeat the preview.
    if (kind == wxEVT_SCROLL_CHANGED)
        return;
    m_unappliedChanges = true;
    const int old = m_Generator;
    if (!TransferDataFromWindow())
        return;
    // Dragging can report the same position several times, and a new preview is made only when the
    // value has moved. Other kinds of scroll event preview regardless.
    if (kind != wxEVT_SCROLL_THUMBTRACK || m_Generator != old)
    {
        if (m_Type == FilterSharpen)
            MakeSharpen(m_Generator / 100.0, true, false);
        Preview();
    }
    TransferDataToWindow();
}

void ocFilter::OnGenerateUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_Type == FilterSharpen);
}

void ocFilter::OnHorizontal(wxCommandEvent&)
{
    TransferDataFromWindow();
    // The left half wins: a row 1 2 3 4 5 becomes 1 2 3 2 1. Clearing the box leaves the kernel as
    // it is.
    if (m_HorizontallySymmetric)
        for (int i = 0; i < 5; ++i)
        {
            m_Kernel[i][4] = m_Kernel[i][0];
            m_Kernel[i][3] = m_Kernel[i][1];
        }
    TransferDataToWindow();
    Preview();
}

void ocFilter::OnVertical(wxCommandEvent&)
{
    TransferDataFromWindow();
    // The upper half wins: row 0 is copied to row 4 and row 1 to row 3, while row 2 stays.
    if (m_VerticallySymmetric)
        for (int j = 0; j < 5; ++j)
        {
            m_Kernel[4][j] = m_Kernel[0][j];
            m_Kernel[3][j] = m_Kernel[1][j];
        }
    TransferDataToWindow();
    Preview();
}

void ocFilter::OnCircular(wxCommandEvent&)
{
    TransferDataFromWindow();
    // Circular and separable exclude each other, and each handler clears the other's switch.
    m_Separable = false;
    // The kernel itself follows at the next cell edit.
    if (m_CircularlySymmetric)
        m_HorizontallySymmetric = m_VerticallySymmetric = true;
    TransferDataToWindow();
    Preview();
}

void ocFilter::OnSeparable(wxCommandEvent&)
{
    TransferDataFromWindow();
    m_CircularlySymmetric = false;
    if (m_Separable)
    {
        m_HorizontallySymmetric = m_VerticallySymmetric = true;
        // Shown first, so that the rebuild reads the switches as they now stand.
        TransferDataToWindow();
        // Acting as an edit of the centre, this recomputes the cells off the middle row and column
        // without mirroring anything. It also refreshes the window and previews, hence the return.
        OnKEnterIJ(2, 2);
        return;
    }
    TransferDataToWindow();
    Preview();
}

void ocFilter::OnNormalize(wxCommandEvent&)
{
    TransferDataFromWindow();
    Preview();
}

void ocFilter::OnSymmetricUpdate(wxUpdateUIEvent& event)
{
    // A separable kernel holds both symmetries on, so their boxes are locked until it is switched
    // off.
    event.Enable((m_Type == FilterKernel3x3 || m_Type == FilterKernel5x5) && !m_Separable);
}

void ocFilter::OnShapeUpdate(wxUpdateUIEvent& event)
{
    // Circular stays available while separable is on, so the user can go directly from one to the
    // other.
    event.Enable(m_Type == FilterKernel3x3 || m_Type == FilterKernel5x5);
}

void ocFilter::LoadFromDocument(ocPanoramaDoc* doc)
{
    m_HorizontallySymmetric = doc->m_HorizontallySymmetric;
    m_VerticallySymmetric = doc->m_VerticallySymmetric;
    m_CircularlySymmetric = doc->m_CircularlySymmetric;
    m_Separable = doc->m_Separable;
    m_Normalize = doc->m_Normalize;
    m_Type = doc->m_FilterType;
    // Rounding matters here: 100 * 0.29 comes out just below 29 in floating point, and a plain
    // cast would give 28.
    m_Generator = static_cast<int>(std::nearbyint(100 * doc->m_Generator));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            m_Kernel[i][j] = doc->m_Kernel[i][j];
    ocCompletion::LoadFromDocument(doc);
    TransferDataToWindow();
    // The cells open for editing follow the loaded type at once, not only at the next idle time.
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

void ocFilter::SaveToDocument(ocPanoramaDoc* doc)
{
    doc->m_HorizontallySymmetric = m_HorizontallySymmetric;
    doc->m_VerticallySymmetric = m_VerticallySymmetric;
    doc->m_CircularlySymmetric = m_CircularlySymmetric;
    doc->m_Separable = m_Separable;
    doc->m_Normalize = m_Normalize;
    doc->m_FilterType = m_Type;
    doc->m_Generator = m_Generator / 100.0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            doc->m_Kernel[i][j] = m_Kernel[i][j];
    ocCompletion::SaveToDocument(doc);
}

// Serves loading and saving alike, so both use the same keys. The names are the stored format:
// renaming one cuts it off from values saved earlier.
void ocFilter::ExchangeProfile(ocProfileKeys& keys)
{
    keys.Flag("circularly symmetric", m_CircularlySymmetric);
    keys.Flag("horizontally symmetric", m_HorizontallySymmetric);
    keys.Flag("vertically symmetric", m_VerticallySymmetric);
    keys.Flag("separable", m_Separable);
    keys.Flag("normalize", m_Normalize);
    keys.Integer("generator", m_Generator, ocSettingRange::kGeneratorSlider);
    keys.Integer("type", m_Type, ocSettingRange::kFilterType);
    // The key has the row first: K23 is row 2, column 3.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            keys.Decimal(wxString::Format("K%d%d", i, j), m_Kernel[i][j]);
}

void ocFilter::LoadFromProfile(wxString profile)
{
    ocProfileKeys::Load(this, profile, [this](ocProfileKeys& keys) { ExchangeProfile(keys); });
    TransferDataToWindow();
    Preview();
}

void ocFilter::SaveToProfile(wxString profile)
{
    ocProfileKeys::Save(this, profile, [this](ocProfileKeys& keys) { ExchangeProfile(keys); });
}
