// The wizard's fixture: the main frame shown on the test display with a new project holding the
// three hill photographs as the wizard's source images, fresh "Wizard" settings, and helpers that
// press the wizard's buttons as a user does.
#pragma once

#include "support/app/octest_app.h"

#include "frame/ocFrame.h"
#include "wizard/ocWiz.h"
#include "wizard/ocWizFinish.h"
#include "wizard/ocWizKind.h"
#include "wizard/ocWizard.h"

#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"

#include <gtest/gtest.h>
#include <wx/config.h>

#include <memory>
#include <vector>

class WizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* group : {"/Wizard", "/Settings/Wizard bar", "/Settings/Tips", "/Settings/Toolbars"})
            wxConfigBase::Get()->DeleteGroup(group);
        frame = std::make_unique<octest::MainFrame>();
        (*frame)->SetSize(wxSize(1000, 700));
        (*frame)->Show();
        doc = octest::NewProject();
        ASSERT_NE(doc, nullptr);
        photos = octest::ImportHill(doc);
    }

    void TearDown() override
    {
        if (doc)
            doc->Modify(false);
        frame.reset();
        octest::Idle();
    }

    ocFrame* Frame() const { return frame->get(); }
    ocWizard* Wizard() const { return Frame()->m_Wizard; }
    ocWiz* Active() const { return Wizard() ? Wizard()->GetActivePage() : nullptr; }
    int ActiveId() const { return Active() ? Active()->GetId() : 0; }

    // Starts the wizard at a step code, as the restart commands do.
    void Start(unsigned int step = 11000) { Frame()->DoFileNewWizard(nullptr, nullptr, step); }

    // Clicks a button of the wizard container, as the toolkit reports a click.
    void Press(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(Wizard()->FindWindow(id));
        Wizard()->GetEventHandler()->ProcessEvent(click);
    }

    // Whether the container's update rule enables a button.
    bool Enabled(int id)
    {
        wxUpdateUIEvent update(id);
        update.SetEventObject(Wizard()->FindWindow(id));
        Wizard()->GetEventHandler()->ProcessEvent(update);
        return update.GetSetEnabled() && update.GetEnabled();
    }

    // Walks the automatic route from the start to the create page, asking the kind page for a
    // partial panorama unless `fullCircle` keeps its default; false when a page refused.
    bool WalkToCreatePage(bool fullCircle = true)
    {
        Start();
        for (int page : {ocWiz::MethodPage, ocWiz::CameraPage, ocWiz::QualityPage, ocWiz::KindPage,
                         ocWiz::FinishPage})
        {
            if (ActiveId() == ocWiz::KindPage && !fullCircle)
            {
                Frame()->m_WizKind->m_Panorama360 = false;
                Frame()->m_WizKind->TransferDataToWindow();
            }
            Press(wxID_FORWARD);
            if (ActiveId() != page)
                return false;
        }
        return true;
    }

    // On the create page: builds the panorama for the internet at `width` pixels.
    void BuildForTheInternet(double width)
    {
        ocWizFinish* create = Frame()->m_WizFinish;
        create->m_PrepareImage = 0;
        create->m_SpecifyDimension = 1;
        create->m_Units = 0;
        create->m_Dimension = width;
        create->TransferDataToWindow(true);
        Press(wxID_FORWARD);
    }

    // The page title's label: the step caption.
    wxString Caption() const { return Active()->FindWindow(ocWiz::TitleId)->GetLabel(); }

    // Docks or floats the wizard as the docking manager reports it (0 floating, 1 top ... 4 left).
    void Dock(int side)
    {
        wxFrameManagerEvent layout(wxEVT_AUI_LAYOUT);
        layout.direction = side;
        Wizard()->GetEventHandler()->ProcessEvent(layout);
    }

    std::unique_ptr<octest::MainFrame> frame;
    ocPanoramaDoc* doc = nullptr;
    std::vector<ocImage*> photos;
};

// Counts the tip dialogs that would be shown, with their ids, and answers them with OK.
struct TipRecorder
{
    TipRecorder()
        : hook([this](wxDialog* dialog) {
              if (ocTip* tip = dynamic_cast<ocTip*>(dialog))
                  ids.push_back(tip->m_tipId);
              return static_cast<int>(wxID_OK);
          })
    {
    }
    // Runs the program's loop until `count` tips were shown modally, as a tip that popped up by
    // itself is once it has been in sight a moment; false when that took longer than a busy
    // machine needs.
    bool RunUntil(size_t count)
    {
        for (int round = 0; round < 2000 && ids.size() < count; ++round)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
        return ids.size() >= count;
    }

    std::vector<wxString> ids;
    octest::AnswerDialogs hook;
};

// The text of every message box shown, answered with OK, while the application runs
// as if a user were there.
struct Messages
{
    Messages()
        : interactive(app->IsInteractive()),
          hook([this](wxDialog* dialog) {
              if (ocTip* tip = dynamic_cast<ocTip*>(dialog))
              {
                  wxString text;
                  for (size_t i = 0; i < tip->m_items->GetCount(); ++i)
                      text += tip->m_items->Item(i).m_text;
                  texts.push_back(text);
              }
              return static_cast<int>(wxID_OK);
          })
    {
        app->SetInteractive(true);
    }
    ~Messages() { app->SetInteractive(interactive); }
    bool interactive;
    std::vector<wxString> texts;
    octest::AnswerDialogs hook;
};

// The question whether photographs that do not close a full circle are stitched as a partial
// panorama, answered with `answer` and counted; every other message box is answered with OK. While
// the question waits for the user the program goes idle, which ends the build's progress display,
// and repaints what the question covered: `photo`, let go by the stitch, is read again, with a
// progress display of its own.
struct CircleQuestion
{
    explicit CircleQuestion(ocImage* photo)
        : hook([this, photo](wxDialog* dialog) {
              ocTip* tip = dynamic_cast<ocTip*>(dialog);
              for (size_t i = 0; tip && i < tip->m_items->GetCount(); ++i)
                  if (tip->m_items->Item(i).m_text.Contains("do not close a full circle"))
                  {
                      ++asked;
                      octest::Idle();
                      photo->MakeLazy();
                      photo->LoadRaw(QualityNormal);
                      return answer;
                  }
              return static_cast<int>(wxID_OK);
          })
    {
    }
    int answer = wxID_NO;
    int asked = 0;
    Messages shown;
    octest::AnswerDialogs hook;
};
