// Records every modal the program opens and answers it: from a queue of
// answers the test set, else with the box's default button (popup menus:
// nothing chosen; dialogs run until the program ends them).
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/win/Modal.h"

class ModalRecorder {
  public:
    ModalRecorder();
    ~ModalRecorder();

    // The next modal of that kind gets this answer.
    void Answer(modal::Kind kind, int answer);
    // A modal of that kind runs this, inside its loop; the newest handler is
    // asked first, and one that answers nothing passes the modal on.
    void OnModal(modal::Kind kind, std::function<std::optional<int>(const modal::Event&)> handler);

    const std::vector<modal::Event>& events() const { return m_events; }
    std::vector<modal::Event> boxes() const;
    // The message-box texts in order, as "caption: text".
    std::vector<std::string> boxTexts() const;

  private:
    std::optional<int> Handle(const modal::Event& e);
    std::vector<modal::Event> m_events;
    std::deque<std::pair<modal::Kind, int>> m_answers;
    std::vector<std::pair<modal::Kind, std::function<std::optional<int>(const modal::Event&)>>> m_handlers;
    modal::Hook m_previous;
};
