/*
 * Drives the main frame for command tests and answers the dialogs it raises. SetUp makes the frame
 * and a new project, the helpers send events straight to the frame and read its state back, and
 * TearDown closes it all without saving. Messages forces interactive mode while it lives, so tests
 * create one around the call that may ask something. The application object outlives each test, so
 * the settings changed on it are put back.
 */
#include "commands_fixture.h"

#include "frame/ocFrame.h"
#include "views/ocThumbWindow.h"

#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/ocApp.h"

#include <wx/docview.h>
#include <wx/splitter.h>

#include <algorithm>

namespace frametest
{
wxString TextOf(wxDialog* dialog)
{
    wxString text;
    // Any dialog that isn't an ocTip yields an empty text, and that is what an answer function
    // then receives.
    if (ocTip* tip = dynamic_cast<ocTip*>(dialog))
        for (size_t i = 0; i < tip->m_items->GetCount(); ++i)
            text += tip->m_items->Item(i).m_text;
    return text;
}

Messages::Messages(std::function<int(const wxString&)> answer) : m_wasInteractive(app->IsInteractive())
{
    app->SetInteractive(true);
    m_hook = std::make_unique<octest::AnswerDialogs>([this, answer](wxDialog* dialog) {
        const wxString text = TextOf(dialog);
        texts.push_back(text);
        return answer ? answer(text) : static_cast<int>(wxID_OK);
    });
}

Messages::~Messages()
{
    // The hook goes before the interactive mode is restored, in the reverse order of the
    // constructor.
    m_hook.reset();
    app->SetInteractive(m_wasInteractive);
}

void CommandFixture::SetUp()
{
    // Recovery copies are written only where a test asks for them.
    m_autoRecovery = app->m_autoRecovery;
    app->m_autoRecovery = false;
    holder = std::make_unique<octest::MainFrame>();
    frame = holder->get();
    frame->SetSize(wxSize(700, 500));
    frame->Show();
    doc = dynamic_cast<ocPanoramaDoc*>(octest::Application().m_docManager->CreateDocument(wxString(), wxDOC_NEW));
    ASSERT_NE(doc, nullptr);
    doc->m_Use45BitPixels = 1;
    frame->Layout();
    viewstest::Flush();
}

void CommandFixture::TearDown()
{
    // A set-up that stopped before it made the frame (no window manager on the screen, say) leaves
    // nothing to close.
    if (!holder)
        return;
    // The project the test changed is closed without being saved.
    if (frame->m_Doc)
        frame->m_Doc->Modify(false);
    {
        // The frame is destroyed inside this scope so that a question asked while closing gets No
        // instead of waiting for a user.
        Messages dontSave([](const wxString&) { return wxID_NO; });
        holder.reset();
    }
    viewstest::Flush();
    app->m_autoRecovery = m_autoRecovery;
}

ocImage* CommandFixture::Import(int width, int height)
{
    // Gives each image its own grey: 4000 for the first, 7000 for the second. The value wraps past
    // 65535 from the 22nd image on (67000 becomes 1464).
    const unsigned short level = static_cast<unsigned short>(4000 + 3000 * doc->m_ImportedImages.GetCount());
    return viewstest::MakeImage(doc, width, height, viewstest::Rgb16{level, level, level});
}

std::vector<int> CommandFixture::ImportedOrder(const std::vector<ocImage*>& images) const
{
    std::vector<int> order;
    // An image that isn't in `images` gets the index images.size().
    for (ocImage* image : doc->m_ImportedImages)
        order.push_back(static_cast<int>(std::find(images.begin(), images.end(), image) - images.begin()));
    return order;
}

void CommandFixture::Command(int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(frame);
    frame->ProcessWindowEvent(command);
}

bool CommandFixture::Enabled(int id, bool* checked)
{
    wxUpdateUIEvent update(id);
    update.SetEventObject(frame);
    frame->ProcessWindowEvent(update);
    if (checked && update.GetSetChecked())
        *checked = update.GetChecked();
    // A command whose handler says nothing about enabling counts as enabled.
    return !update.GetSetEnabled() || update.GetEnabled();
}

ocThumbWindow* CommandFixture::UpperStrip() const
{
    return dynamic_cast<ocThumbWindow*>(frame->m_Splitter->GetWindow1());
}

ocThumbWindow* CommandFixture::LowerStrip() const
{
    return dynamic_cast<ocThumbWindow*>(frame->m_Splitter->GetWindow2());
}

void CommandFixture::Select(ocThumbWindow* strip, const std::vector<ocImage*>& images)
{
    ListOfImages list;
    for (ocImage* image : images)
        list.Append(image);
    strip->SelectImages(&list);
    strip->SetActive();
}
}  // namespace frametest
