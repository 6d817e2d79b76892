// The program's application object: the one ocApp of the process.
#pragma once

#include "services/CoreGlobals.h"
#include "services/ocApp.h"

class ocApplication : public ocApp
{
public:
    ocApplication();
    ~ocApplication() override;

    using ocApp::OnInit;
    bool OnInit() override;
    void ProcessingComplete() override;
    void DestroyingFrame(wxDocParentFrame* frame) override;
};
