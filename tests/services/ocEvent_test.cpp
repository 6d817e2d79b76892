/*
 * Checks how the application object queues events for its main frame, how the event types are
 * numbered, and when the hang watchdog reports. PostEventToFrame stores a clone, and nothing is
 * delivered until an idle pass; the fixture triggers such a pass by hand and records what its
 * frame receives. The queue, the frame pointer and the progress state belong to the global app, so
 * each test has to start from and leave a clean state. The watchdog tests need no frame and pass
 * in the time themselves.
 */
#include "support/octest.h"

#include "dialogs/ocProgress.h"
#include "services/ocApp.h"
#include "services/ocEvent.h"
#include "services/ocHangWatchdog.h"

#include <gtest/gtest.h>
#include <wx/docview.h>

#include <vector>

namespace
{
// A real main frame that records the events delivered to it.
class FrameEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application object outlives the tests, so events left queued by an earlier one would
        // otherwise reach this frame.
        octest::DiscardFrameEvents();
        m_manager = new wxDocManager;
        m_frame = new wxDocParentFrame(m_manager, nullptr, wxID_ANY, "Events");
        // Only these types are recorded. A test that posts another type has to add it here, or the
        // delivery goes unseen.
        for (const wxEventTypeTag<ocEvent>* type :
             {&ocEVT_OC_AUTOSAVE, &ocEVT_OC_APPROVE, &ocEVT_OC_CANCEL, &ocEVT_OC_LOADRAW})
            m_frame->Bind(*type, &FrameEventsTest::Record, this);
        app->m_mainFrame = m_frame;
    }

    // The order matters: the queue and the frame pointer are cleared first so that the idle pass
    // cannot deliver to a dying frame. Destroy only schedules the deletion, which ProcessIdle
    // carries out. The manager goes last because the frame refers to it.
    void TearDown() override
    {
        octest::DiscardFrameEvents();
        app->m_mainFrame = nullptr;
        m_frame->Destroy();
        app->ProcessIdle();
        delete m_manager;
    }

    void Record(ocEvent& event)
    {
        m_seen.push_back(event.GetEventType());
        // An empty std::function throws when called, and most tests set no hook. The type is
        // already in m_seen when the hook runs.
        if (m_onDelivery)
            m_onDelivery(event);
    }

    // One idle pass of the application object; true when it let other handlers see the event.
    bool Idle()
    {
        // ProcessEvent handles the event at once, without a running event loop. The event counts
        // as skipped when the handler passed it on.
        wxIdleEvent idle;
        app->ProcessEvent(idle);
        return idle.GetSkipped();
    }

    wxDocManager* m_manager = nullptr;
    wxDocParentFrame* m_frame = nullptr;
    std::vector<wxEventType> m_seen;
    // Runs inside the delivery, which lets a test post or remove events in the middle of a pass.
    std::function<void(ocEvent&)> m_onDelivery;
};
}  // namespace

TEST(OcEventTypes, IncreaseInDeclaredOrderWithinTheOwnRange)
{
    // Has to list the types in the order of their declaration. The null event is just the lower
    // neighbour for the first comparison; the range check starts with the second entry and
    // includes ocEVT_OC_MAX_EVENT.
    const wxEventType types[] = {
        ocEVT_OC_NULL_EVENT, ocEVT_OC_SETMODE, ocEVT_OC_RESIZE, ocEVT_OC_CONVERTPANORAMA,
        ocEVT_OC_AUTOSAVE, ocEVT_OC_APPROVE, ocEVT_OC_CANCEL, ocEVT_OC_EXTENSION, ocEVT_OC_NEXT,
        ocEVT_OC_PREVIOUS, ocEVT_OC_WIZARDDONE, ocEVT_OC_LOADRAW, ocEVT_OC_CLOSEHOTSPOT,
        ocEVT_OC_WIZARDSTEP, ocEVT_OC_WIZARDSHOW, ocEVT_OC_ZOOM_MAXIMUM, ocEVT_OC_ZOOM_NORMAL,
        ocEVT_OC_KEEP_ALIVE, ocEVT_OC_POPUPTIP, ocEVT_OC_LANGUAGE, ocEVT_OC_DROPFILES,
        ocEVT_OC_MAX_EVENT};
    for (size_t i = 1; i < std::size(types); ++i)
    {
        EXPECT_LT(types[i - 1], types[i]) << i;
        EXPECT_TRUE(ocIsOwnEventType(types[i]));
    }
    EXPECT_FALSE(ocIsOwnEventType(wxEVT_IDLE));
    EXPECT_FALSE(ocIsOwnEventType(ocEVT_OC_MAX_EVENT + 1));
}

TEST(OcEvent, ConstructorsFillTheirFieldsAndCloneCopiesTheListIndependently)
{
    ocEvent mode(ocEVT_OC_SETMODE, PanoramaModeOverlap);
    EXPECT_EQ(mode.m_mode, PanoramaModeOverlap);
    EXPECT_EQ(mode.GetId(), 0);
    ocEvent step(ocEVT_OC_WIZARDSTEP, 11000, 3);
    EXPECT_EQ(step.m_first, 11000);
    EXPECT_EQ(step.m_second, 3);
    // Fields that the chosen constructor does not take must be null rather than left unset.
    EXPECT_EQ(step.m_firstImage, nullptr);

    wxArrayString paths;
    paths.Add("/a.jpg");
    paths.Add("/b.jpg");
    ocEvent drop(ocEVT_OC_DROPFILES, paths);
    // Clone hands over a new object that the caller has to delete.
    std::unique_ptr<wxEvent> clone(drop.Clone());
    ocEvent* copy = dynamic_cast<ocEvent*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetEventType(), ocEVT_OC_DROPFILES);
    // Changing an element and also the length shows sharing of either kind: the original must keep
    // both its two entries and its first path.
    copy->m_strings[0] = "/changed.jpg";
    copy->m_strings.Add("/c.jpg");
    EXPECT_EQ(drop.m_strings.size(), 2u);
    EXPECT_EQ(drop.m_strings[0], "/a.jpg");
}

TEST_F(FrameEventsTest, DeliversInPostedOrderAndEmptiesTheQueue)
{
    app->PostEventToFrame(ocEvent(ocEVT_OC_AUTOSAVE));
    app->PostEventToFrame(ocEvent(ocEVT_OC_APPROVE));
    app->PostEventToFrame(ocEvent(ocEVT_OC_CANCEL));
    EXPECT_TRUE(m_seen.empty()) << "nothing is delivered before the loop goes idle";
    // True means the application skipped the idle event, so other handlers still get it.
    EXPECT_TRUE(Idle());
    const std::vector<wxEventType> expected = {ocEVT_OC_AUTOSAVE, ocEVT_OC_APPROVE, ocEVT_OC_CANCEL};
    EXPECT_EQ(m_seen, expected);
    EXPECT_TRUE(app->m_frameEvents.IsEmpty());
}

TEST_F(FrameEventsTest, EventsPostedDuringDeliveryWaitForTheNextPass)
{
    // The event is posted while the pass runs. The pass ends with the events that were queued when
    // it began; otherwise a handler that always posts again would keep it from ending.
    m_onDelivery = [](ocEvent& event) {
        if (event.GetEventType() == ocEVT_OC_AUTOSAVE)
            app->PostEventToFrame(ocEvent(ocEVT_OC_CANCEL));
    };
    app->PostEventToFrame(ocEvent(ocEVT_OC_AUTOSAVE));
    app->PostEventToFrame(ocEvent(ocEVT_OC_APPROVE));
    Idle();
    EXPECT_EQ(m_seen, (std::vector<wxEventType>{ocEVT_OC_AUTOSAVE, ocEVT_OC_APPROVE}));
    EXPECT_EQ(app->m_frameEvents.GetCount(), 1u);
    Idle();
    EXPECT_EQ(m_seen.back(), ocEVT_OC_CANCEL);
    EXPECT_TRUE(app->m_frameEvents.IsEmpty());
}

TEST_F(FrameEventsTest, RemovingOneTypeCountsItAndKeepsTheOthersInOrder)
{
    app->PostEventToFrame(ocEvent(ocEVT_OC_AUTOSAVE));
    app->PostEventToFrame(ocEvent(ocEVT_OC_APPROVE));
    app->PostEventToFrame(ocEvent(ocEVT_OC_AUTOSAVE));
    app->PostEventToFrame(ocEvent(ocEVT_OC_CANCEL));
    app->PostEventToFrame(ocEvent(ocEVT_OC_AUTOSAVE));
    // The result is the number removed: three of the five queued events are of this type, so a
    // second call finds none.
    EXPECT_EQ(app->RemoveEventsPostedToFrame(ocEVT_OC_AUTOSAVE), 3);
    EXPECT_EQ(app->RemoveEventsPostedToFrame(ocEVT_OC_AUTOSAVE), 0);
    Idle();
    EXPECT_EQ(m_seen, (std::vector<wxEventType>{ocEVT_OC_APPROVE, ocEVT_OC_CANCEL}));
}

TEST_F(FrameEventsTest, AHandlerRemovingQueuedEventsKeepsThemFromDelivery)
{
    // The first handler removes an event that was queued before the pass began. It must not be
    // delivered any more, so a pass cannot work from a list of events fixed at its start, and the
    // one behind it must still arrive.
    m_onDelivery = [](ocEvent& event) {
        if (event.GetEventType() == ocEVT_OC_APPROVE)
            app->RemoveEventsPostedToFrame(ocEVT_OC_AUTOSAVE);
    };
    app->PostEventToFrame(ocEvent(ocEVT_OC_APPROVE));
    app->PostEventToFrame(ocEvent(ocEVT_OC_AUTOSAVE));
    app->PostEventToFrame(ocEvent(ocEVT_OC_CANCEL));
    Idle();
    EXPECT_EQ(m_seen, (std::vector<wxEventType>{ocEVT_OC_APPROVE, ocEVT_OC_CANCEL}));
}

TEST_F(FrameEventsTest, ClonesCarryTheirDataToTheFrame)
{
    // Made-up addresses that are only compared and never dereferenced.
    ocImage* first = reinterpret_cast<ocImage*>(0x10);
    ocImage* second = reinterpret_cast<ocImage*>(0x20);
    ocImage* seenFirst = nullptr;
    ocImage* seenSecond = nullptr;
    m_onDelivery = [&](ocEvent& event) {
        seenFirst = event.m_firstImage;
        seenSecond = event.m_secondImage;
    };
    {
        // The posted event is destroyed at the end of this block, before the idle pass, so the
        // frame can only be seeing the queued clone.
        ocEvent load(ocEVT_OC_LOADRAW, first, second);
        app->PostEventToFrame(load);
    }
    Idle();
    EXPECT_EQ(seenFirst, first);
    EXPECT_EQ(seenSecond, second);
}

TEST_F(FrameEventsTest, NothingHappensWhileAProgressCallRuns)
{
    app->PostEventToFrame(ocEvent(ocEVT_OC_AUTOSAVE));
    app->m_progressOption = ProgressCancel;
    // Imitates an idle event that arrives while a progress call is letting the event loop run.
    // Such a pass must neither deliver events nor clear the user's request.
    app->m_progressNesting = 1;
    EXPECT_TRUE(Idle());
    // With the nesting back at zero the next pass is a full one: it delivers the event and clears
    // the request.
    app->m_progressNesting = 0;
    EXPECT_TRUE(m_seen.empty());
    EXPECT_EQ(app->m_frameEvents.GetCount(), 1u);
    EXPECT_EQ(app->Progress(), ProgressCancel) << "a pending request must survive the pass";
    Idle();
    EXPECT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(app->Progress(), ProgressCannotCancel);
}

TEST_F(FrameEventsTest, WithoutAFrameEventsWaitForOne)
{
    app->m_mainFrame = nullptr;
    app->PostEventToFrame(ocEvent(ocEVT_OC_APPROVE));
    Idle();
    EXPECT_EQ(app->m_frameEvents.GetCount(), 1u);
    app->m_mainFrame = m_frame;
    Idle();
    EXPECT_EQ(m_seen, (std::vector<wxEventType>{ocEVT_OC_APPROVE}));
}

TEST_F(FrameEventsTest, IdleClearsWhatAnInterruptedOperationLeftBehind)
{
    // Leaves two open levels, a cancel request and disabled painting, as an operation does that
    // ends without its closing calls.
    app->ShowProgress(0.2, L"left behind", ProgressCancel, "Stitch", wxString());
    app->ShowProgress(0.5, L"inner");
    app->CancelProgress();
    app->EnablePaintInProgress(false, nullptr);
    ocProgress* dialog = app->m_progress;
    ASSERT_NE(dialog, nullptr);
    Idle();
    EXPECT_EQ(app->m_progress, nullptr);
    // The dialog is only scheduled for deletion here, so its address is kept from before the pass.
    // The ProcessIdle at the end deletes it.
    EXPECT_TRUE(wxPendingDelete.Member(dialog));
    EXPECT_TRUE(app->m_progressStates.IsEmpty());
    EXPECT_EQ(app->Progress(), ProgressCannotCancel);
    // The call returns the previous setting, so true shows that the idle pass had already enabled
    // painting again.
    EXPECT_TRUE(app->EnablePaintInProgress(true, nullptr));
    app->ProcessIdle();
}

// Seconds are whole wall-clock seconds; the watchdog is fed them directly.
TEST(HangWatchdog, ReportsOnceAfterThreeWholeSecondsWithoutFrame)
{
    // The pass at 100 starts the timing; 101 and 102 fall short, and 103 - 100 = 3 reports. After
    // that nothing reports again, not even when a frame was present in between and 100 seconds
    // pass.
    ocHangWatchdog watchdog;
    EXPECT_FALSE(watchdog.Check(true, 100));
    EXPECT_FALSE(watchdog.Check(false, 100)) << "the first pass only records the time";
    EXPECT_FALSE(watchdog.Check(false, 101));
    EXPECT_FALSE(watchdog.Check(false, 102));
    EXPECT_FALSE(watchdog.Check(false, 99)) << "a clock stepping back never reports";
    EXPECT_TRUE(watchdog.Check(false, 103));
    EXPECT_FALSE(watchdog.Check(false, 200)) << "reported once";
    EXPECT_FALSE(watchdog.Check(true, 201));
    EXPECT_FALSE(watchdog.Check(false, 300));
    EXPECT_FALSE(watchdog.Check(false, 400));
}

TEST(HangWatchdog, AFrameOrStartUpBetweenPassesRestartsTheTiming)
{
    // The frame at 12 ends the timing begun at 10 and the next pass starts a new one at 12. So 14
    // gives 2 seconds and 15 gives 3; counted from 10, the pass at 14 would already have reported.
    ocHangWatchdog watchdog;
    EXPECT_FALSE(watchdog.Check(false, 10));
    EXPECT_FALSE(watchdog.Check(true, 12));
    EXPECT_FALSE(watchdog.Check(false, 12));
    EXPECT_FALSE(watchdog.Check(false, 14));
    EXPECT_TRUE(watchdog.Check(false, 15));

    ocHangWatchdog initialising;
    for (time_t t = 0; t < 100; t += 10)
        EXPECT_FALSE(initialising.Check(true, t));
}

TEST(HangWatchdog, ReportNamesEachTopLevelWindowOrSaysThereAreNone)
{
    // Deletes windows that earlier tests left waiting, because the report would list them.
    app->ProcessIdle();
    ASSERT_TRUE(wxTopLevelWindows.IsEmpty());
    const wxString none = ocHangWatchdog::ReportText();
    EXPECT_TRUE(none.StartsWith("The application appears to be hung.\n\n"));
    EXPECT_TRUE(none.EndsWith(".\n\n     No orphan windows were found.")) << none;

    // The title holds a placeholder-like "%1", which has to appear in the report unchanged.
    wxFrame* orphan = new wxFrame(nullptr, wxID_ANY, "Orphan %1");
    const wxString named = ocHangWatchdog::ReportText();
    EXPECT_TRUE(named.EndsWith(".\n\n     wxFrame \"Orphan %1\"\n")) << named;
    orphan->Destroy();
    app->ProcessIdle();
}

TEST(HangWatchdogDeathTest, ReportEndsTheProcessWithAFailureStatus)
{
    // Google Test runs the statement in a child process and matches the text against its error
    // output, so this process goes on.
    EXPECT_EXIT(ocHangWatchdog::ReportAndExit(), ::testing::ExitedWithCode(1),
                "The application appears to be hung");
}
