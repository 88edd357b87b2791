#pragma once

// The list of placeholder tokens with their meaning; a click on a token hands it to the
// insert action and leaves the list open for the next one.

#include <QFrame>
#include <functional>
#include <string>
#include <vector>

namespace textorra::app::editor {

struct PlaceholderItem {
  std::string token;
  std::string meaning;
};

// The eight rows the detail form offers, in order.
const std::vector<PlaceholderItem>& placeholderItems();

class PlaceholderHelp : public QFrame {
  Q_OBJECT

 public:
  PlaceholderHelp(std::function<void(const std::string&)> insert,
                  const std::vector<PlaceholderItem>& items, QWidget* parent = nullptr);
};

}  // namespace textorra::app::editor
