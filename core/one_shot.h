#pragma once
// A channel for exactly one message. The receiver polls without waiting; when
// the receiver is dropped first, the message is simply discarded.

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace ludorin {

template <class T>
class OneShot {
  struct Slot {
    std::mutex mutex;
    std::optional<T> value;
  };

 public:
  class Sender {
   public:
    explicit Sender(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
    void send(T value) {
      std::lock_guard<std::mutex> lock(slot_->mutex);
      slot_->value = std::move(value);
    }

   private:
    std::shared_ptr<Slot> slot_;
  };

  class Receiver {
   public:
    explicit Receiver(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
    // The message if it has arrived; never blocks.
    std::optional<T> try_receive() {
      std::lock_guard<std::mutex> lock(slot_->mutex);
      return std::exchange(slot_->value, std::nullopt);
    }

   private:
    std::shared_ptr<Slot> slot_;
  };

  static std::pair<Sender, Receiver> make() {
    auto slot = std::make_shared<Slot>();
    return {Sender(slot), Receiver(slot)};
  }
};

}  // namespace ludorin
