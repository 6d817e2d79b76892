// The wizard's built-in pictures: the page illustrations and the quick-tip light bulb, registered
// by name before the program starts, and the learn page's button icons, which stay with the page.
// The pictures are drawn by tools/draw_wizard_bitmaps.py and compiled in as run-length data.
#include "wizard/ocWizBitmaps.h"

#include "dialogs/ocNamedBitmap.h"
#include "dialogs/ocRLE.h"

#include "abrupt_rle.h"
#include "contact_rle.h"
#include "darklight_rle.h"
#include "ghosts_rle.h"
#include "hotspots_rle.h"
#include "misalign_rle.h"
#include "question_rle.h"
#include "tip_button_rle.h"
#include "tip_rle.h"
#include "wiz_camera_rle.h"
#include "wiz_cylinder_part_rle.h"
#include "wiz_cylinder_rle.h"
#include "wiz_final_rle.h"
#include "wiz_import_rle.h"
#include "wiz_ivr_part_rle.h"
#include "wiz_ivr_rle.h"
#include "wiz_learn_rle.h"
#include "wiz_method_rle.h"
#include "wiz_preview_rle.h"
#include "wiz_qtvr_part_rle.h"
#include "wiz_qtvr_rle.h"
#include "wiz_quality_rle.h"
#include "wiz_save_rle.h"
#include "wiz_sphere_part_rle.h"
#include "wiz_sphere_rle.h"
#include "wiz_stitch_rle.h"

namespace
{
// Each name is a bare stem, with no folder or extension, because the pages ask by a file-like name
// and the lookup uses its stem: "wizard_bitmaps/wiz_camera.xpm" finds "wiz_camera". A name changed
// here must change at the pages that ask for it too.
ocNamedBitmap registrations[] = {
    {L"wiz_camera", &wiz_camera_rle},
    {L"wiz_cylinder", &wiz_cylinder_rle},
    {L"wiz_cylinder_part", &wiz_cylinder_part_rle},
    {L"wiz_final", &wiz_final_rle},
    {L"wiz_import", &wiz_import_rle},
    {L"wiz_ivr", &wiz_ivr_rle},
    {L"wiz_ivr_part", &wiz_ivr_part_rle},
    {L"wiz_learn", &wiz_learn_rle},
    {L"wiz_method", &wiz_method_rle},
    {L"wiz_preview", &wiz_preview_rle},
    {L"wiz_qtvr", &wiz_qtvr_rle},
    {L"wiz_qtvr_part", &wiz_qtvr_part_rle},
    {L"wiz_quality", &wiz_quality_rle},
    {L"wiz_save", &wiz_save_rle},
    {L"wiz_sphere", &wiz_sphere_rle},
    {L"wiz_sphere_part", &wiz_sphere_part_rle},
    {L"wiz_stitch", &wiz_stitch_rle},
    {L"tip_button", &tip_button_rle},
};

// Ties a lookup name to its picture data. Both pointers refer to static data, so an entry owns
// nothing and can be copied freely.
struct LearnPicture
{
    const wchar_t* name;
    const ocRLE* picture;
};

// Unlike the stems registered above, these names are matched whole, folder and extension included,
// so "misalign" alone finds nothing.
const LearnPicture learnPictures[] = {
    {L"learn_bitmaps/misalign.xpm", &misalign_rle}, {L"learn_bitmaps/abrupt.xpm", &abrupt_rle},
    {L"learn_bitmaps/darklight.xpm", &darklight_rle}, {L"learn_bitmaps/ghosts.xpm", &ghosts_rle},
    {L"learn_bitmaps/hotspots.xpm", &hotspots_rle}, {L"learn_bitmaps/question.xpm", &question_rle},
    {L"learn_bitmaps/tip.xpm", &tip_rle},           {L"learn_bitmaps/contact.xpm", &contact_rle},
};
}  // namespace

// Compares the name with the table entries in order, exactly and with regard to case. The
// run-length data is converted on every successful call; no finished bitmap is kept here between
// calls.
wxBitmap ocWizLearnPicture(const wxString& name)
{
    for (const LearnPicture& entry : learnPictures)
        if (name == entry.name)
            return entry.picture->ConvertToBitmap(wxNullColour, 255);
    return wxNullBitmap;
}
