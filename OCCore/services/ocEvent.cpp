/*
 * Numbers the program's own event types and builds the objects that carry them. Static
 * initialisation gives each type the next free number in the order of the definitions, and
 * ocIsOwnEventType relies on that order. Each constructor fills only its own payload and leaves
 * the other fields at their defaults.
 */
#include "services/ocEvent.h"

// Defined in this order in one file so that their values increase in this order.
wxDEFINE_EVENT(ocEVT_OC_NULL_EVENT, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_SETMODE, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_RESIZE, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_CONVERTPANORAMA, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_AUTOSAVE, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_APPROVE, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_CANCEL, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_EXTENSION, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_NEXT, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_PREVIOUS, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_WIZARDDONE, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_LOADRAW, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_CLOSEHOTSPOT, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_WIZARDSTEP, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_WIZARDSHOW, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_ZOOM_MAXIMUM, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_ZOOM_NORMAL, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_KEEP_ALIVE, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_POPUPTIP, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_LANGUAGE, ocEvent);
wxDEFINE_EVENT(ocEVT_OC_DROPFILES, ocEvent);
// Has to stay last: a type defined after it would fail the range test.
wxDEFINE_EVENT(ocEVT_OC_MAX_EVENT, ocEvent);

ocEvent::ocEvent(int type) : wxEvent(0, type)
{
}

ocEvent::ocEvent(int type, int first, int second) : wxEvent(0, type), m_first(first), m_second(second)
{
}

ocEvent::ocEvent(int type, PanoramaMode mode) : wxEvent(0, type), m_mode(mode)
{
}

ocEvent::ocEvent(int type, ocImage* first, ocImage* second)
    : wxEvent(0, type), m_firstImage(first), m_secondImage(second)
{
}

ocEvent::ocEvent(int type, const wxArrayString& list) : wxEvent(0, type), m_strings(list)
{
}

wxEvent* ocEvent::Clone() const
{
    // Posting an event queues a clone. The image pointers are copied, not the images, so these
    // must live until delivery.
    return new ocEvent(*this);
}

bool ocIsOwnEventType(wxEventType type)
{
    return type >= ocEVT_OC_NULL_EVENT && type <= ocEVT_OC_MAX_EVENT;
}
