/*
 * Declares the windowed implementation of StartupPrompts, which owns the splash between calls.
 * Callers drive it through the interface; showStep has an effect only between openSplash and
 * closeSplash.
 */
#pragma once

#include "core/startup/StartupPrompts.h"

#include <memory>

namespace core {

class TfmConnect;

// The start's dialogs: the database dialog, the splash and the messages.
class StartupDialogs : public StartupPrompts {
public:
    StartupDialogs();
    ~StartupDialogs() override;

    DatabaseChoice chooseDatabase(const DatabaseChoiceRequest& request) override;
    void openSplash() override;
    void showStep(const QString& step) override;
    void closeSplash() override;
    bool approveConversion(const QString& question, const QString& title) override;
    void showFailure(const QString& text, const QString& title) override;
    void waitOrEnd(const QString& title, const QString& text,
                   const std::function<void()>& step) override;

    // Null when closed.
    TfmConnect* splash() const { return splash_.get(); }

private:
    // Sole owner; the pointer that splash() returns is dead after closeSplash.
    std::unique_ptr<TfmConnect> splash_;
};

} // namespace core
