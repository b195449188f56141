// CMainDlg: the main window (dialog 102) and the home of all run-time state.
// Its operations are spread over the subsystem folders, one file a feature.
#pragma once

#include "platform/afx/Controls.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/MessageMap.h"
#include "platform/ras/RasApi.h"

class CWinThread;
class CNewMailDlg;
class CCheckMailDlg;

// The private message of the tray icon's callback.
constexpr UINT WM_TRAYNOTIFY = 0x8AED;

class CMainDlg : public CDialog {
  public:
    static constexpr int kPlanSize = 999;
    // The status log keeps its newest whole lines, the last 64 KiB or so, so a
    // program left running for months keeps a flat memory: each line costs
    // the log control about a kilobyte whatever its length. Older lines go
    // in blocks, which leaves the control to append in between.
    static constexpr std::size_t kLogBytes = 64 * 1024;
    static constexpr std::size_t kLogTrimBytes = 8 * 1024;

    explicit CMainDlg(CWnd* parent = nullptr);

    // Fields, in the order of the design.
    BOOL m_checkNowDial;
    BOOL m_keepIcq;
    BOOL m_checkOnline;
    BOOL m_schedule;
    BOOL m_keepOnline;
    BOOL m_dialing;
    BOOL m_hold;
    CString m_lastMailSummary;
    CEdit m_logEdit;
    CString m_elapsed;
    CString m_log;
    CString m_mailSummary;
    CString m_event;
    CWinThread* m_mailThread;
    HICON m_hIcon;
    CString m_connection;
    CString m_userName;
    // As stored (protected): opened only while a call is placed.
    CString m_password;
    HRASCONN m_hRasConn;
    CString m_normal[kPlanSize];
    CString m_plan[kPlanSize];
    CString m_super[3];
    CString m_prefix;
    CString m_after;
    BOOL m_exitWhenConnected;
    BOOL m_retry;
    int m_planIndex;
    int m_limitedTime;
    int m_delay;
    BOOL m_scheduleDial;
    int m_interval;
    int m_shortInterval;
    CNewMailDlg* m_notice;
    CCheckMailDlg* m_checkMailDlg;

    // Shared operations.
    BOOL StartTimer(UINT id, UINT periodMs);
    void RefreshLog();
    void ResetToIdle();
    // Appends one line (CR LF added) to the status log and refreshes it.
    void Log(const CString& line);
    void LoadSettings();
    // Takes over version-2.0 settings once; FALSE when the start-up stops
    // because the configuration sheet has been asked for.
    BOOL MigrateSettings(const CString& version);
    BOOL IsConnected(BOOL hangUp);
    BOOL OnConnected(BOOL fromEvent);
    void LaunchPrograms();
    void UpdateStatusCaption();
    BOOL AddTrayIcon(UINT id, HICON icon, const char* tip);
    void HideToTray();
    BOOL SetTrayTip(const CString& text);
    BOOL RemoveTrayIcon(UINT id);

    // Handlers.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    void OnShowWindow(BOOL show, UINT status);
    void OnTrayNotify(WPARAM id, LPARAM mouseMessage);

    // The dial cycle.
    void OnStart();
    void OnStop();
    void OnNext();
    void OnDial();
    void OnEvent();
    void PlaceCall();
    void TickElapsed();
    void LoadNumberPlan();
    void OnCallTimeLimit();
    void OnRedialDelay();
    void OnLineFreeWait();
    void OnHideAfterStart();

    // Commands of the menus: the three switches and
    // "&Disconnect and Exit".
    void OnEnableCheckEmail();
    void OnDisconnectAndExit();
    void OnKeepIcq();
    void OnKeepConnection();

    // Keeping the connection: the watch (timer 9), the dial-tone wait
    // (timer 18) and the instant-messaging keeper (timer 10).
    void OnConnectionWatch();
    void StartDialToneWait();
    void OnDialToneWait();
    void OnIcqKeeper();

    // The mail checks and their schedules.
    BOOL StartMailCheck();  // FALSE when no check was started
    void ConnectForSchedule();
    void ApplySchedule(BOOL enable);
    void OnCheckEmailNow();
    void OnOnlineCheckTick();
    void OnScheduleTick();
    void OnMailWorkerWait();
    void OnNoticeHangUp();
    void ShowMailBalloon(const CString& summary);
    int m_onlineTicks = 0;    // timer-12 ticks since the last online check
    int m_scheduleTicks = 0;  // timer-13 ticks since the last scheduled check

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  private:
    void ReadCallSettings();
    void StoreStartupDefaults();
    // app/HeadlessEnd.cpp: a headless run that cannot do anything ends.
    BOOL HasNothingToDo() const;
    void EndHeadlessFirstRun();
    void EndHeadlessIdle();
    void EndHeadless(const CString& text);
    std::size_t m_logSeen = 0;  // how much of m_log the last refresh saw
    int m_dialToneTicks = 0;    // ticks of timer 18 since it was started
    static const afx::MessageMap<CMainDlg>& Messages();
};
