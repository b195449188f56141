// The Remote Access calls the program makes, with the platform's structures
// (laid out as its 32-bit ones), states and error codes. The service behind
// them owns the connections: one that is up outlives the process that
// dialled it, and connections made by other processes are listed too.
#pragma once

#include <string>

#include "platform/win/WinTypes.h"

// A connection handle: 32 bits, as the structures carry it.
using HRASCONN = DWORD;

constexpr int RAS_MaxEntryName = 256;
constexpr int RAS_MaxPhoneNumber = 128;
constexpr int RAS_MaxCallbackNumber = RAS_MaxPhoneNumber;
constexpr int RAS_MaxDeviceType = 16;
constexpr int RAS_MaxDeviceName = 128;
constexpr int UNLEN = 256;
constexpr int PWLEN = 256;
constexpr int DNLEN = 15;

// The message carried by the notification.
constexpr UINT WM_RASDIALEVENT = 0xCCCD;

constexpr DWORD RASCS_PAUSED = 0x1000;
constexpr DWORD RASCS_DONE = 0x2000;

enum RASCONNSTATE : DWORD {
    RASCS_OpenPort = 0,
    RASCS_PortOpened,
    RASCS_ConnectDevice,
    RASCS_DeviceConnected,
    RASCS_AllDevicesConnected,
    RASCS_Authenticate,
    RASCS_AuthNotify,
    RASCS_AuthRetry,
    RASCS_AuthCallback,
    RASCS_AuthChangePassword,
    RASCS_AuthProject,
    RASCS_AuthLinkSpeed,
    RASCS_AuthAck,
    RASCS_ReAuthenticate,
    RASCS_Authenticated,
    RASCS_PrepareForCallback,
    RASCS_WaitForModemReset,
    RASCS_WaitForCallback,
    RASCS_Projected,
    RASCS_Interactive = RASCS_PAUSED,
    RASCS_RetryAuthentication,
    RASCS_CallbackSetByCaller,
    RASCS_PasswordExpired,
    RASCS_Connected = RASCS_DONE,
    RASCS_Disconnected,
};

// Error codes of the service. ERROR_INVALID_HANDLE (6) and
// ERROR_INVALID_PARAMETER (87) come from WinTypes.h.
constexpr DWORD ERROR_BUFFER_TOO_SMALL = 603;
constexpr DWORD ERROR_BUFFER_INVALID = 610;
constexpr DWORD ERROR_CANNOT_OPEN_PHONEBOOK = 621;
constexpr DWORD ERROR_CANNOT_FIND_PHONEBOOK_ENTRY = 623;
constexpr DWORD ERROR_PORT_DISCONNECTED = 629;
constexpr DWORD ERROR_USER_DISCONNECTION = 631;
constexpr DWORD ERROR_INVALID_SIZE = 632;
constexpr DWORD ERROR_PORT_NOT_AVAILABLE = 633;
constexpr DWORD ERROR_UNKNOWN = 635;
constexpr DWORD ERROR_REQUEST_TIMEOUT = 638;
constexpr DWORD ERROR_AUTH_INTERNAL = 645;
constexpr DWORD ERROR_SERVER_NOT_RESPONDING = 650;
constexpr DWORD ERROR_LINE_BUSY = 676;
constexpr DWORD ERROR_NO_ANSWER = 678;
constexpr DWORD ERROR_NO_DIALTONE = 680;
constexpr DWORD ERROR_AUTHENTICATION_FAILURE = 691;
constexpr DWORD ERROR_HARDWARE_FAILURE = 692;
// The modem line's own: its device, and pppd's set-up faults, each with a
// text that names the cause.
constexpr DWORD ERROR_PORT_ALREADY_OPEN = 602;
constexpr DWORD ERROR_DEVICE_DOES_NOT_EXIST = 608;
constexpr DWORD ERROR_DEVICE_NOT_PERMITTED = 901;
constexpr DWORD ERROR_BAD_DIAL_STRING = 902;
constexpr DWORD ERROR_PPP_NO_KERNEL_SUPPORT = 903;
constexpr DWORD ERROR_PPP_BAD_OPTIONS = 904;
constexpr DWORD ERROR_PPP_NOT_PRIVILEGED = 905;
constexpr DWORD ERROR_PPP_PEER_NEEDS_NOAUTH = 906;
constexpr DWORD ERROR_PPP_CANNOT_RUN = 907;
constexpr DWORD ERROR_PPP_FAILED = 908;
constexpr DWORD ERROR_SUPERVISOR_CANNOT_RUN = 909;
constexpr DWORD ERROR_PORT_STALE_LOCK = 910;

struct RASDIALPARAMS {
    DWORD dwSize;
    char szEntryName[RAS_MaxEntryName + 1];
    char szPhoneNumber[RAS_MaxPhoneNumber + 1];
    char szCallbackNumber[RAS_MaxCallbackNumber + 1];
    char szUserName[UNLEN + 1];
    char szPassword[PWLEN + 1];
    char szDomain[DNLEN + 1];
};

struct RASCONN {
    DWORD dwSize;
    HRASCONN hrasconn;
    char szEntryName[RAS_MaxEntryName + 1];
    char szDeviceType[RAS_MaxDeviceType + 1];
    char szDeviceName[RAS_MaxDeviceName + 1];
};

struct RASCONNSTATUS {
    DWORD dwSize;
    RASCONNSTATE rasconnstate;
    DWORD dwError;
    char szDeviceType[RAS_MaxDeviceType + 1];
    char szDeviceName[RAS_MaxDeviceName + 1];
};

struct RASENTRYNAME {
    DWORD dwSize;
    char szEntryName[RAS_MaxEntryName + 1];
};

// Dial extensions are not supported; the pointer is accepted and ignored.
struct RASDIALEXTENSIONS;

static_assert(sizeof(RASDIALPARAMS) == 1052);
static_assert(sizeof(RASCONN) == 412);
static_assert(sizeof(RASCONNSTATUS) == 160);
static_assert(sizeof(RASENTRYNAME) == 264);

using RASDIALFUNC1 = void (*)(HRASCONN hrasconn, UINT msg, RASCONNSTATE state, DWORD error,
                              DWORD extendedError);

// notifierType must be 1 with a RASDIALFUNC1; the phonebook must be null
// (the line's own phonebook). *handle is set before any notification.
DWORD RasDialA(RASDIALEXTENSIONS* extensions, LPCSTR phonebook, RASDIALPARAMS* params, DWORD notifierType,
               void* notifier, HRASCONN* handle);
DWORD RasHangUpA(HRASCONN handle);
DWORD RasGetConnectStatusA(HRASCONN handle, RASCONNSTATUS* status);
DWORD RasEnumConnectionsA(RASCONN* connections, DWORD* bytes, DWORD* count);
DWORD RasEnumEntriesA(LPCSTR reserved, LPCSTR phonebook, RASENTRYNAME* entries, DWORD* bytes, DWORD* count);
DWORD RasGetErrorStringA(UINT error, LPSTR buffer, DWORD size);

namespace ras {

// Chooses the line the service runs on: name (from --line), else the value
// Line of the key "RemoteAccess", else "simulated". An unknown name returns
// false with the reason in *error. Call before the first Ras* call; without
// it the service runs on the simulated line.
bool SelectLine(const std::string& name, std::string* error);

// Keeps the line's shared state in folder instead of the one the phonebook
// and the environment name (a throwaway run keeps it beside its throwaway
// phonebook). Call before the first Ras* call.
void SetStateFolder(const std::string& folder);

}  // namespace ras
