// The assistant's and form filling's steps on the picker road. Their tasks are not built
// yet: the picker opens without asking the assistant (its status line keeps showing that
// it is waiting), offers no form filling, and no form is ever being filled.

#include "app/controller/AppController.h"

namespace textorra::app {

void AppController::startTavo(const std::optional<InsertionContext>& /*context*/,
                              const Uuid& /*session*/) {}

void AppController::startFormHint(const Uuid& /*session*/) {}

void AppController::cancelSessionTasks() {}

void AppController::openFormFill() {}

bool AppController::isFillingForm() const {
  return false;
}

}  // namespace textorra::app
