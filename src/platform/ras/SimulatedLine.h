// The simulated line: a modem and its dial-up servers in software, so the
// program runs and is tested without a modem. Its phonebook is the file
// simulated-line.conf beside the hive (SimulatedPhonebook.h), created with
// a demo phonebook when missing and read afresh whenever it changes.
#pragma once

#include <string>
#include <vector>

#include "platform/ras/Line.h"
#include "platform/ras/LinePhonebook.h"
#include "platform/ras/SimulatedPhonebook.h"

namespace ras {

class SimulatedLine : public Line {
  public:
    const char* Name() const override { return "simulated"; }
    std::string PhonebookPath() override;
    bool ReadPhonebook(std::vector<PhonebookEntry>* entries, std::string* error) override;
    std::string DeviceType() const override { return "modem"; }
    std::string DeviceName() const override { return "Simulated Modem"; }
    std::unique_ptr<LineCall> Place(const DialRequest& request, const PhonebookEntry& entry,
                                    CallCounter& counter) override;

  private:
    LinePhonebook<SimulatedEntry> m_phonebook{"simulated-line.conf", kDemoPhonebook,
                                              &ParseSimulatedPhonebook};
};

}  // namespace ras
