// The system's own events: posted to the main frame through the application object and
// delivered when the event loop next goes idle, in the order they were posted.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/arrstr.h>
#include <wx/event.h>

class ocImage;

// The main frame's view modes (a mode to switch to travels in an ocEVT_OC_SETMODE event).
enum PanoramaMode : int
{
    PanoramaModeOverlapPending = 0,
    PanoramaModeSingleImage = 1,
    PanoramaModeThumbnails = 2,
    PanoramaModeTrimRectangle = 3,
    PanoramaModeTrimCorners = 4,
    PanoramaModeTrimFixed = 5,
    PanoramaModePanorama = 6,
    PanoramaModeOverlap = 7,
    PanoramaModeCrop = 8,
    PanoramaModeEnhance = 9,
    PanoramaModeSharpen = 10,
    PanoramaModeHotspots = 11,
};

class OCCORE_API ocEvent : public wxEvent
{
public:
    explicit ocEvent(int type);
    ocEvent(int type, int first, int second);
    ocEvent(int type, PanoramaMode mode);
    ocEvent(int type, ocImage* first, ocImage* second);
    ocEvent(int type, const wxArrayString& list);
    ocEvent(const ocEvent& other) = default;
    ~ocEvent() override = default;

    wxEvent* Clone() const override;

    int m_first = 0;
    int m_second = 0;
    PanoramaMode m_mode = PanoramaModeOverlapPending;
    ocImage* m_firstImage = nullptr;   // not owned
    ocImage* m_secondImage = nullptr;  // not owned
    wxArrayString m_strings;
};

// The event types, in increasing order from ocEVT_OC_NULL_EVENT to ocEVT_OC_MAX_EVENT, so that a
// range test recognises every one of them.
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_NULL_EVENT, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_SETMODE, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_RESIZE, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_CONVERTPANORAMA, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_AUTOSAVE, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_APPROVE, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_CANCEL, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_EXTENSION, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_NEXT, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_PREVIOUS, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_WIZARDDONE, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_LOADRAW, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_CLOSEHOTSPOT, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_WIZARDSTEP, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_WIZARDSHOW, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_ZOOM_MAXIMUM, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_ZOOM_NORMAL, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_KEEP_ALIVE, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_POPUPTIP, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_LANGUAGE, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_DROPFILES, ocEvent);
wxDECLARE_EXPORTED_EVENT(OCCORE_API, ocEVT_OC_MAX_EVENT, ocEvent);

// True for every type from ocEVT_OC_NULL_EVENT to ocEVT_OC_MAX_EVENT.
OCCORE_API bool ocIsOwnEventType(wxEventType type);

// Event-table rows for handlers taking an ocEvent&.
typedef void (wxEvtHandler::*ocEventFunction)(ocEvent&);
#define ocEventHandler(func) wxEVENT_HANDLER_CAST(ocEventFunction, func)
#define EVT_OC(type, func) wx__DECLARE_EVT0(type, ocEventHandler(func))
