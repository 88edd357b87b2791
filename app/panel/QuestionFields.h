#pragma once

// One text field per question of a placeholder template, each showing the answer given so
// far and reporting every edit. The picker's question form labels each field; the form-fill
// window shows the question only as the field's placeholder. The answers live in the
// owner's model.

#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QLineEdit;
class QVBoxLayout;

namespace textorra::app {

class QuestionFields final : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    // A label above each field, besides the placeholder.
    bool labelled = false;
    int spacing = 8;
  };
  // `onEdit` gets the question and the field's new text; `onFieldMade` may decorate each
  // new field (key handling) before it is shown.
  QuestionFields(Options options,
                 std::function<void(const std::string&, const std::string&)> onEdit,
                 std::function<void(const std::string&, QLineEdit&)> onFieldMade, QWidget* parent);

  // Makes one field per question, in order, unless these questions are shown already;
  // returns whether the fields were made anew.
  bool setQuestions(const std::vector<std::string>& questions);
  // Shows each question's answer (empty without one); a field that shows it already is
  // left alone, so typing is not disturbed.
  void showAnswers(const std::map<std::string, std::string>& answers);

  const std::vector<std::pair<std::string, QLineEdit*>>& fields() const { return fields_; }

 private:
  Options options_;
  std::function<void(const std::string&, const std::string&)> onEdit_;
  std::function<void(const std::string&, QLineEdit&)> onFieldMade_;
  QVBoxLayout* layout_;
  QWidget* box_ = nullptr;
  std::vector<std::pair<std::string, QLineEdit*>> fields_;
};

}  // namespace textorra::app
