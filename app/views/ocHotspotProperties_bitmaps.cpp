// The palette's built-in 19 x 19 button pictures.
#include "views/ocHotspotProperties.h"

#include "dialogs/ocNamedBitmap.h"

namespace
{
// An XPM picture is an array of strings with the header first: 19 columns, 19 rows, 3 colours, 1
// character per pixel. Three colour lines follow, then the 19 rows, so the array holds 23 strings.
// A change of size or palette has to change the header too, because the counts are taken from it.
// A blank is transparent and lets the button face show through.
const char* const kSelectXpm[] = {
    "19 19 3 1",
    "  c None",
    "# c #000000",
    "+ c #C00000",
    "                   ",
    "                   ",
    "                   ",
    "    #              ",
    "    #              ",
    "    ##             ",
    "    ##             ",
    "    ###            ",
    "    ####           ",
    "    ####           ",
    "    #####          ",
    "    #####          ",
    "    ######         ",
    "    #######        ",
    "    #######        ",
    "          ##       ",
    "          ##       ",
    "           ##      ",
    "                   "
};

// Counted from 0, the ring spans rows 3 to 15 and the filled dot rows 7 to 11, so both are centred
// on row 9 and column 9.
const char* const kSpotXpm[] = {
    "19 19 3 1",
    "  c None",
    "# c #000000",
    "+ c #C00000",
    "                   ",
    "                   ",
    "                   ",
    "       #####       ",
    "     ##     ##     ",
    "    ##       ##    ",
    "    #         #    ",
    "   #    ###    #   ",
    "   #   #####   #   ",
    "   #   #####   #   ",
    "   #   #####   #   ",
    "   #    ###    #   ",
    "    #         #    ",
    "    ##       ##    ",
    "     ##     ##     ",
    "       #####       ",
    "                   ",
    "                   ",
    "                   "
};

// Outline only, 15 pixels across against 13 for the ring of the spot. The blanks inside it are
// transparent, not white.
const char* const kCircleXpm[] = {
    "19 19 3 1",
    "  c None",
    "# c #000000",
    "+ c #C00000",
    "                   ",
    "                   ",
    "       #####       ",
    "     ##     ##     ",
    "    #         #    ",
    "   #           #   ",
    "   #           #   ",
    "  #             #  ",
    "  #             #  ",
    "  #             #  ",
    "  #             #  ",
    "  #             #  ",
    "   #           #   ",
    "   #           #   ",
    "    #         #    ",
    "     ##     ##     ",
    "       #####       ",
    "                   ",
    "                   "
};

// A hollow box 15 wide and 11 high, with four blank rows above and below to centre it.
const char* const kRectangleXpm[] = {
    "19 19 3 1",
    "  c None",
    "# c #000000",
    "+ c #C00000",
    "                   ",
    "                   ",
    "                   ",
    "                   ",
    "  ###############  ",
    "  #             #  ",
    "  #             #  ",
    "  #             #  ",
    "  #             #  ",
    "  #             #  ",
    "  #             #  ",
    "  #             #  ",
    "  #             #  ",
    "  #             #  ",
    "  ###############  ",
    "                   ",
    "                   ",
    "                   ",
    "                   "
};

// The ten pictures open with the same four strings, so + is declared here although no row of this
// one uses it.
const char* const kPolygonXpm[] = {
    "19 19 3 1",
    "  c None",
    "# c #000000",
    "+ c #C00000",
    "                   ",
    "                   ",
    "                   ",
    "   ##              ",
    "   # #####         ",
    "   #      ###      ",
    "  #          ###   ",
    "  #            #   ",
    "  #           #    ",
    "  #           #    ",
    "   ##         #    ",
    "     #       #     ",
    "      ##     #     ",
    "        #    #     ",
    "         ####      ",
    "            #      ",
    "                   ",
    "                   ",
    "                   "
};

// The pole is column 5, rows 2 to 17. The cloth grows from 6 to 10 pixels at row 6 and shrinks
// again, pole included.
const char* const kBookmarkXpm[] = {
    "19 19 3 1",
    "  c None",
    "# c #000000",
    "+ c #C00000",
    "                   ",
    "                   ",
    "     ######        ",
    "     #######       ",
    "     ########      ",
    "     #########     ",
    "     ##########    ",
    "     #########     ",
    "     ########      ",
    "     #######       ",
    "     #             ",
    "     #             ",
    "     #             ",
    "     #             ",
    "     #             ",
    "     #             ",
    "     #             ",
    "     #             ",
    "                   "
};

// The red arms run along column 9 and row 9. A pixel holds one character, so the black outline has
// gaps where an arm crosses it.
const char* const kPolygonMoveXpm[] = {
    "19 19 3 1",
    "  c None",
    "# c #000000",
    "+ c #C00000",
    "                   ",
    "         +         ",
    "         +         ",
    "         +         ",
    "        #+###      ",
    "    #### +  #      ",
    "    #    +  #      ",
    "     #   +   #     ",
    "     #   +   #     ",
    " +++++++++++++++++ ",
    "      #  +    #    ",
    "      #  +    #    ",
    "      #  +   ##    ",
    "       # +###      ",
    "       ##+         ",
    "         +         ",
    "         +         ",
    "         +         ",
    "                   "
};

// Red strokes fan out above the black block that marks the corner; the two edges leave it
// downwards.
const char* const kPointMoveXpm[] = {
    "19 19 3 1",
    "  c None",
    "# c #000000",
    "+ c #C00000",
    "                   ",
    "         +         ",
    "         +         ",
    "     +   +   +     ",
    "    +    +    +    ",
    "   +     +     +   ",
    "                   ",
    "                   ",
    "        ###        ",
    "        ###        ",
    "        ####       ",
    "       #    #      ",
    "     ##      #     ",
    "    #         ##   ",
    "   #            #  ",
    "  #                ",
    "                   ",
    "                   ",
    "                   "
};

// The red plus stands clear of the line below it, whose middle carries a 3 x 3 block for the
// point.
const char* const kPointInsertXpm[] = {
    "19 19 3 1",
    "  c None",
    "# c #000000",
    "+ c #C00000",
    "                   ",
    "                   ",
    "         +         ",
    "         +         ",
    "         +         ",
    "      +++++++      ",
    "         +         ",
    "         +         ",
    "         +         ",
    "         +         ",
    "                   ",
    "                   ",
    "                   ",
    "        ###        ",
    "  ###############  ",
    "        ###        ",
    "                   ",
    "                   ",
    "                   "
};

// The counterpart of the insert picture: a red bar, two rows thick, above a corner with its two
// edges.
const char* const kPointDeleteXpm[] = {
    "19 19 3 1",
    "  c None",
    "# c #000000",
    "+ c #C00000",
    "                   ",
    "                   ",
    "     +++++++++     ",
    "     +++++++++     ",
    "                   ",
    "                   ",
    "                   ",
    "        ###        ",
    "        ###        ",
    "        ###        ",
    "       #   #       ",
    "     ##     ##     ",
    "    #         #    ",
    "   #           #   ",
    "  #             #  ",
    "                   ",
    "                   ",
    "                   ",
    "                   "
};

// One row of the lookup table. It refers to constant data that lives as long as the program, so
// nothing here has to be freed.
struct Resource
{
    // Compared whole with the requested name, folder part and extension included.
    const char* name;
    // Passed as it is to the wxBitmap constructor when the name matches.
    ocXPMData xpm;
};

// A new picture needs its array above and a row here. The names have to stay unique, since the
// search stops at the first match and a second row of the same name would not be reached.
const Resource kResources[] = {
    {"button_bitmaps/select.xpm", kSelectXpm},
    {"button_bitmaps/spot.xpm", kSpotXpm},
    {"button_bitmaps/circle.xpm", kCircleXpm},
    {"button_bitmaps/rectangle.xpm", kRectangleXpm},
    {"button_bitmaps/polygon.xpm", kPolygonXpm},
    {"button_bitmaps/bookmark.xpm", kBookmarkXpm},
    {"button_bitmaps/polygon_move.xpm", kPolygonMoveXpm},
    {"button_bitmaps/point_move.xpm", kPointMoveXpm},
    {"button_bitmaps/point_insert.xpm", kPointInsertXpm},
    {"button_bitmaps/point_delete.xpm", kPointDeleteXpm},
};

// Built during static initialisation, which is fine for its data because kSelectXpm is a constant
// array. The name given here is not a key of the table above: GetBitmapResource(L"select") finds
// nothing.
const ocNamedBitmap kSelectRegistered(L"select", kSelectXpm);
}  // namespace

// Turns a resource name into a picture by a linear search of the table. Each successful call
// builds a new wxBitmap from the XPM data.
wxBitmap ocHotspotProperties::GetBitmapResource(const wxString& name)
{
    // The comparison is exact and case sensitive, so "button_bitmaps/Spot.xpm" does not find the
    // spot.
    for (const Resource& resource : kResources)
        if (name == resource.name)
            return wxBitmap(resource.xpm);
    // An unknown or empty name ends here; the result is then an invalid bitmap, which IsOk()
    // reports as false.
    return wxNullBitmap;
}
