// The About box (dialog 100).
#pragma once

#include "platform/afx/Dialog.h"
#include "res/ResourceIds.h"

class CAboutDlg : public CDialog {
  public:
    CAboutDlg() : CDialog(ids::kAboutDialog) {}
};
