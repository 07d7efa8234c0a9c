#pragma once
// One bar per user session: the first copy holds a lock and listens; a second copy wakes it.
#include <functional>
#include <memory>
#include <string>

#include "platform/ActivationToken.h"

namespace quillet {

class SingleInstance {
public:
    virtual ~SingleInstance() = default;
    // Claims the session-wide lock. True for the first copy; false when another copy holds it, or
    // when no lock can be had at all (ClaimProblem then says why): never two bars.
    virtual bool Claim() = 0;
    // Why the last Claim found no lock to take; empty when it did, or when another copy holds it.
    virtual std::string ClaimProblem() const { return {}; }
    // Second copy: delivers one activation to the running copy (bounded wait), then returns. It
    // carries the activation token this copy was started with, where the system hands one on.
    virtual void SendActivation() = 0;
    // First copy: starts accepting activations; `onActivation` runs on the UI thread for each valid
    // one, with the token it carried (empty when none).
    virtual void Listen(std::function<void(const ActivationToken&)> onActivation) = 0;
    // Stops listening and releases the lock.
    virtual void Release() = 0;
};

std::unique_ptr<SingleInstance> CreateSingleInstance();

} // namespace quillet
