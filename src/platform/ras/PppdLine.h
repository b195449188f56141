// The modem line: the service dials with its own AT dialogue on the entry's
// device, then hands the dialled line to the system's pppd (PppdLaunch.h).
// Its phonebook is the file pppd-line.conf beside the hive
// (PppdPhonebook.h), read afresh whenever it changes.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/ras/Line.h"
#include "platform/ras/LinePhonebook.h"
#include "platform/ras/ModemHangUp.h"
#include "platform/ras/PppdPhonebook.h"

namespace ras {

class PppdLine : public Line {
  public:
    // open: how the modem's lines are opened for a hang-up.
    explicit PppdLine(ModemHangUp::Opener open = &ModemHangUp::OpenDevice) : m_open(std::move(open)) {}
    const char* Name() const override { return "pppd"; }
    std::string PhonebookPath() override;
    bool ReadPhonebook(std::vector<PhonebookEntry>* entries, std::string* error) override;
    std::string DeviceType() const override { return "modem"; }
    std::string DeviceName() const override { return "Modem (pppd)"; }
    std::unique_ptr<LineCall> Place(const DialRequest& request, const PhonebookEntry& entry,
                                    CallCounter& counter) override;
    // The link is up while its supervisor runs; the supervisor ends pppd.
    bool LineUp(const CallRecord& record) override;
    void HangUp(const CallRecord& record) override;
    bool PortFree(const CallRecord& record, clk::Activity& activity) override;

  private:
    ModemHangUp::Opener m_open;
    std::mutex m_mutex;
    // Calls this process hung up without their supervisor: the modem is
    // hung up here once pppd has gone.
    std::set<HRASCONN> m_orphans;
    LinePhonebook<PppdEntry> m_phonebook{"pppd-line.conf", kPppdFirstPhonebook, &ParsePppdPhonebook};
};

}  // namespace ras
