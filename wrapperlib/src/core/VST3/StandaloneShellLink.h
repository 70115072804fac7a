#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "jucebrenviklib/src/model/Utils/StandaloneHostNotifier.h"
#include "wrapperlib/src/model/Params/ParamValue.h"

namespace Brenvik::WrapperLib
{

class BaseController;
class RemoteController;

// The link to the maker's stand-alone shell: what the shell hears when it
// attaches, its numbered notifications (input devices, tempo, the start
// message, remote control) and the remote controller it asks for. Message
// thread.
class StandaloneShellLink
{
public:
    explicit StandaloneShellLink(BaseController& controller);
    ~StandaloneShellLink();
    StandaloneShellLink(const StandaloneShellLink&) = delete;
    StandaloneShellLink& operator=(const StandaloneShellLink&) = delete;

    // The notifications to the shell.
    JuceBrenvikLib::StandaloneHostNotifier& GetStandaloneHostNotifier() { return mNotifier; }
    // The shell attached: it hears the device map's port choices, the
    // controller's ports and the supported sample rates.
    void OnStandaloneListenerAttached();
    // The current controller's first input and output port names: the
    // opened ones, else the device map's.
    std::string GetPrimaryPortName() const;
    std::string GetSecondaryPortName() const;
    // The shell's text notifications: the bytes before the first zero.
    static std::string ReadStandaloneText(const void* data, size_t size);
    // Notifications 0 and 1: an input device came or went; a known
    // controller's device selects it.
    void OnStandaloneInputDevice(bool opened, const std::string& device);
    // Notification 4: the first start message takes the keyboard focus.
    void FocusStartMessage();
    // A numbered notification from the shell; number 2 asks for remote
    // control: a new remote controller replaces the old one (built first, so
    // the endpoint passes from one to the other).
    void OnStandaloneHostNotification(int32_t number, const void* data, size_t size);

    // The remote controller bound to the controller, served as "Morv V.control".
    std::unique_ptr<RemoteController> CreateRemoteController();
    RemoteController* GetRemoteController() const { return mRemoteController.get(); }
    // Remote commands stop: the remote controller leaves the link.
    std::unique_ptr<RemoteController> TakeRemoteController();
    // The engine's played-note feedback (the keyboard's 128 note
    // parameters) marks the remote controller's played notes.
    void UpdateRemoteNotesPlayed(uint32_t id, const ParamValue& value);

private:
    // Tells the link when the shell attaches.
    class HostNotifier final : public JuceBrenvikLib::StandaloneHostNotifier
    {
    public:
        explicit HostNotifier(StandaloneShellLink& link) : mLink(link) {}
        void AttachListener(JuceBrenvikLib::StandaloneHostSink* sink) override;
        using StandaloneHostNotifier::TakePendingValues;

    private:
        StandaloneShellLink& mLink;
    };

    BaseController& mController;
    HostNotifier mNotifier{*this};
    // Goes before the notifier, which its commands reach.
    std::unique_ptr<RemoteController> mRemoteController;
};

} // namespace Brenvik::WrapperLib
