/*
 * Plays out a dial-up call in software. Place looks up the entry's settings, picks the call's
 * outcome and judges the credentials once; the SimulatedCall it returns only replays that verdict.
 * Run reports each connection state through CallProgress and ends with 0 for a connected call or
 * with an error code. When Reach or Wait answers false the call is over, and Run returns
 * ERROR_USER_DISCONNECTION without going further.
 */
#include "platform/ras/SimulatedLine.h"

#include <cstdio>

#include "platform/ras/RasErrors.h"

namespace ras {

namespace {

constexpr clk::Ms kForever = 3600 * 1000;

// One call: its outcome was chosen when it was placed.
class SimulatedCall : public LineCall {
  public:
    SimulatedCall(SimulatedOutcome outcome, clk::Ms answerAfter, bool credentialsAccepted)
        : m_outcome(outcome), m_answerAfter(answerAfter), m_accepted(credentialsAccepted) {}

    DWORD Run(CallProgress& p) override {
        if (!p.Reach(RASCS_OpenPort) || !p.Reach(RASCS_PortOpened) || !p.Reach(RASCS_ConnectDevice))
            return ERROR_USER_DISCONNECTION;
        if (!p.Wait(m_answerAfter)) return ERROR_USER_DISCONNECTION;
        // A silent call sleeps in rounds of kForever until Wait says the call is over, so only a
        // hang-up or shutdown ends it.
        if (m_outcome.silent) {
            while (p.Wait(kForever)) {
            }
            return ERROR_USER_DISCONNECTION;
        }
        // A device-stage error ends the call before RASCS_DeviceConnected; any other code, also
        // one FindError does not know, is returned only after RASCS_Authenticate.
        const ErrorInfo* error = m_outcome.code ? FindError(m_outcome.code) : nullptr;
        if (error && error->stage == Stage::Device) return m_outcome.code;
        if (!p.Reach(RASCS_DeviceConnected) || !p.Reach(RASCS_AllDevicesConnected) ||
            !p.Reach(RASCS_Authenticate))
            return ERROR_USER_DISCONNECTION;
        if (m_outcome.code) return m_outcome.code;
        if (!m_accepted) return ERROR_AUTHENTICATION_FAILURE;
        if (!p.Reach(RASCS_Authenticated)) return ERROR_USER_DISCONNECTION;
        return 0;
    }

  private:
    SimulatedOutcome m_outcome;
    clk::Ms m_answerAfter;
    bool m_accepted;
};

}  // namespace

std::string SimulatedLine::PhonebookPath() {
    return m_phonebook.Path();
}

bool SimulatedLine::ReadPhonebook(std::vector<PhonebookEntry>* entries, std::string* error) {
    return m_phonebook.Read(entries, error);
}

std::unique_ptr<LineCall> SimulatedLine::Place(const DialRequest& request, const PhonebookEntry& entry,
                                               CallCounter& counter) {
    const SimulatedEntry sim = m_phonebook.Find(entry.name);
    // Each list of outcomes counts its own calls.
    const std::vector<SimulatedOutcome>* calls = &sim.calls;
    std::string key = "entry\t" + entry.name;
    for (const auto& [number, list] : sim.numberCalls) {
        if (number == request.number) {
            calls = &list;
            key = "number\t" + entry.name + "\t" + number;
        }
    }
    SimulatedOutcome outcome;
    if (!calls->empty()) {
        const std::uint64_t n = counter.Next(key);
        // Counts past the end repeat the last outcome: with three outcomes, counts 0, 1, 2, 3 pick
        // indices 0, 1, 2, 2.
        outcome = (*calls)[std::min<std::uint64_t>(n, calls->size() - 1)];
    }
    const bool accepted = (sim.user.empty() || sim.user == request.user) &&
                          (sim.password.empty() || sim.password == request.password);
    return std::make_unique<SimulatedCall>(outcome, sim.answerAfter, accepted);
}

}  // namespace ras
