// An image window for the step panels, behaving as the program's main image window does toward
// them: it shows a current image and a result image, owns the decorations it shows, reports a
// user's edit of a decoration to the step panel bound to it, and computes its result image again
// when a panel asks for a preview.
#pragma once

#include "decorations/ocWindow.h"
#include "dialogs/ocCompletion.h"
#include "image/ocImage.h"

#include <wx/frame.h>

class StepWindow : public ocWindow
{
public:
    explicit StepWindow(wxWindow* parent) : ocWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), 0, "step") {}
    ~StepWindow() override { DiscardDecorations(nullptr); }

    ocImage* GetCurrentImage() override { return current; }
    ocImage* GetResultImage() override { return result; }
    ListOfDecorations* GetDecorationList() override { return &list; }
    void AddHeadDecoration(ocDecoration* d) override
    {
        list.Insert(d);
        d->SetWindow(this);
    }
    void RemoveDecoration(ocDecoration* d) override { list.DeleteObject(d); }
    int DiscardDecorations(wxClassInfo*) override
    {
        const int n = static_cast<int>(list.GetCount());
        while (!list.IsEmpty())
        {
            ocDecoration* d = list.GetFirst()->GetData();
            list.DeleteObject(d);
            delete d;
        }
        return n;
    }
    void OnDecorationChanged(ocDecoration* d) override
    {
        if (panel)
            panel->DecorationChanged(d);
    }
    void PreviewResultImage() override
    {
        ++previews;
        if (result)
            result->LoadRaw(QualityNormal);
    }

    ocImage* current = nullptr;
    ocImage* result = nullptr;
    ocCompletion* panel = nullptr;
    ListOfDecorations list;
    int previews = 0;
};
