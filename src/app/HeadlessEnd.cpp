// A headless run that has nothing to do ends at once with status 1 and says
// why, so a service manager sees it: nobody can open the sheet while it runs.
#include <cstdio>
#include <memory>

#include "app/MainDlg.h"
#include "dialing/NumberPlan.h"
#include "platform/afx/WinApp.h"
#include "platform/reg/RegApi.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

BOOL CMainDlg::HasNothingToDo() const {
    using namespace settings;
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    if (!reg.ReadString((CString(kServerStem) + "1").c_str()).empty()) return FALSE;  // mail to check
    if (m_connection.empty()) return TRUE;
    // An entry without a number in the plan dials its own number, but only
    // when something asks for a dial: nobody clicks Start here.
    if (m_keepOnline || m_schedule || reg.ReadNumber(kAutoStartDial)) return FALSE;
    PlanSettings s;
    s.normal = reg.ReadString(kNormal, kNumbersKey);
    for (int i = 0; i < 3; ++i) s.super[i] = reg.ReadString(kSuper[i], kNumbersKey);
    struct Tables {
        PlanTable normal, plan;
    };
    auto t = std::make_unique<Tables>();
    BuildNumberPlan(s, t->normal, t->plan);
    int index = 0;
    return NextNumber(t->plan, index).empty();
}

namespace {
// What the user can do about it.
CString SetUpAdvice(const char* start) {
    return CString(start) + " settings into " + reg::HivePath() +
           " (the section SETTINGS of 'man quorline' shows how, as does the section \"Settings\" of the "
           "README, installed in /usr/share/doc/quorline), then start it again.";
}
}  // namespace

void CMainDlg::EndHeadlessFirstRun() {
    const std::string aside = reg::HiveSetAside();
    if (aside.empty()) {
        EndHeadless("QuorLine is not set up yet. " + SetUpAdvice("Write its"));
        return;
    }
    // The settings were lost to a file that could not be read, not never made.
    EndHeadless("QuorLine has no settings: its settings file could not be read and has been kept as " +
                aside + ". Mend that file and copy it back, or write the" + SetUpAdvice(""));
}

void CMainDlg::EndHeadlessIdle() {
    EndHeadless(
        "QuorLine has nothing to do: no phonebook entry or phone number to dial and no mail account to "
        "check. " +
        SetUpAdvice("Write its"));
}

void CMainDlg::EndHeadless(const CString& text) {
    std::fprintf(stderr, "quorline: %s\n", text.c_str());
    std::fflush(stderr);
    if (CWinApp* app = AfxGetApp()) app->m_exitCode = 1;
    EndDialog(1);
}
