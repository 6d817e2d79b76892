// The toolkit's file chooser compares its filters' patterns with names letter by letter, while
// cameras and other programs write "IMG_0042.JPG" or "PANO.OCP". The filters the choosers are
// given keep their patterns as written, so that a save dialog still takes its extension from
// them; each chooser, as it appears, adds to every filter the same patterns in any letter case.
#include "startup/ocFileChoosers.h"

#include "dialogs/ocFileDialog.h"

#include <gtk/gtk.h>

#include <set>
#include <string>

namespace
{
// The patterns a filter holds ("(sa(us))": its name, then rules of a kind and a text; kind 0 is
// a pattern).
std::set<std::string> PatternsOf(GtkFileFilter* filter)
{
    std::set<std::string> patterns;
    GVariant* description = gtk_file_filter_to_gvariant(filter);
    GVariant* rules = g_variant_get_child_value(description, 1);
    GVariantIter iter;
    g_variant_iter_init(&iter, rules);
    guint32 kind = 0;
    const gchar* text = nullptr;
    while (g_variant_iter_next(&iter, "(u&s)", &kind, &text))
        if (kind == 0)
            patterns.insert(text);
    g_variant_unref(rules);
    g_variant_unref(description);
    return patterns;
}

void AddAnyCasePatterns(GtkFileFilter* filter)
{
    const std::set<std::string> patterns = PatternsOf(filter);
    for (const std::string& pattern : patterns)
    {
        const std::string anyCase = ocFileDialog::AnyCaseWildcard(wxString::FromUTF8(pattern)).utf8_string();
        if (!patterns.count(anyCase))
            gtk_file_filter_add_pattern(filter, anyCase.c_str());
    }
}

gboolean OnMap(GSignalInvocationHint*, guint count, const GValue* values, gpointer)
{
    GObject* widget = count > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
    if (!widget || !GTK_IS_FILE_CHOOSER(widget))
        return TRUE;
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(widget);
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    for (GSList* node = filters; node; node = node->next)
        AddAnyCasePatterns(GTK_FILE_FILTER(node->data));
    g_slist_free(filters);
    // The listing shown so far was made with the narrower patterns.
    if (GtkFileFilter* current = gtk_file_chooser_get_filter(chooser))
    {
        g_object_ref(current);
        gtk_file_chooser_set_filter(chooser, current);
        g_object_unref(current);
    }
    return TRUE;
}
}  // namespace

void ocShowFileTypesInAnyCase()
{
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, OnMap, nullptr, nullptr);
}
