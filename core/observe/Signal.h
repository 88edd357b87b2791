#pragma once

// A small signal for the core's observable models. Views (through the application's Qt
// bridge) connect to it; the returned Connection disconnects when it is destroyed.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace textorra {

class Connection {
 public:
  Connection() = default;
  explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, {})) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      disconnect();
      disconnect_ = std::exchange(other.disconnect_, {});
    }
    return *this;
  }
  ~Connection() { disconnect(); }

  void disconnect() {
    if (auto disconnect = std::exchange(disconnect_, {})) {
      disconnect();
    }
  }

 private:
  std::function<void()> disconnect_;
};

template <typename... Args>
class Signal {
 public:
  using Slot = std::function<void(const Args&...)>;

  Signal() = default;
  // A signal belongs to the object that owns it; copying a model must not copy observers.
  Signal(const Signal&) : Signal() {}
  Signal& operator=(const Signal&) { return *this; }

  [[nodiscard]] Connection connect(Slot slot) {
    const std::uint64_t id = slots_->nextId++;
    slots_->entries.push_back({id, std::make_shared<Slot>(std::move(slot))});
    std::weak_ptr<Slots> weak = slots_;
    return Connection([weak, id] {
      if (auto slots = weak.lock()) {
        std::erase_if(slots->entries, [id](const Entry& entry) { return entry.id == id; });
      }
    });
  }

  // Once the signal is gone, a running emission calls no further slot.
  ~Signal() { slots_->entries.clear(); }

  // Slots connected or disconnected while emitting take effect from the next emission;
  // a slot disconnected during this one is not called any more. A slot may destroy the
  // signal's owner: the emission holds the slot list, never the signal, and stops there.
  void emit(const Args&... args) const {
    const std::shared_ptr<Slots> slots = slots_;
    const std::vector<Entry> snapshot = slots->entries;
    for (const Entry& entry : snapshot) {
      if (isConnected(*slots, entry.id)) {
        (*entry.slot)(args...);
      }
    }
  }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<Slot> slot;
  };
  struct Slots {
    std::vector<Entry> entries;
    std::uint64_t nextId = 0;
  };

  static bool isConnected(const Slots& slots, std::uint64_t id) {
    for (const Entry& entry : slots.entries) {
      if (entry.id == id) {
        return true;
      }
    }
    return false;
  }

  std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

}  // namespace textorra
