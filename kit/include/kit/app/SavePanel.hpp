#pragma once
// A panel that asks the user where to save one item. It is shown by whoever presents save
// panels (a backend, or the simulated desktop in tests) and ends once, on the main thread,
// with OK or cancel and, for OK, the chosen location.

#include "kit/app/Alert.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

namespace modal_response {
inline constexpr ModalResponse cancel = 0;
inline constexpr ModalResponse ok = 1;
} // namespace modal_response

namespace content_type {
// A folder whose name ends in ".app".
inline constexpr const char* applicationBundle = "application-bundle";
} // namespace content_type

class Window;

class SavePanel : public std::enable_shared_from_this<SavePanel> {
public:
    static std::shared_ptr<SavePanel> make() { return std::shared_ptr<SavePanel>(new SavePanel()); }

    const std::optional<std::filesystem::path>& directoryURL() const { return directoryURL_; }
    void setDirectoryURL(std::filesystem::path url) { directoryURL_ = std::move(url); }
    const std::string& nameFieldStringValue() const { return nameField_; }
    void setNameFieldStringValue(std::string name) { nameField_ = std::move(name); }
    const std::vector<std::string>& allowedContentTypes() const { return allowedContentTypes_; }
    void setAllowedContentTypes(std::vector<std::string> types) { allowedContentTypes_ = std::move(types); }
    bool canCreateDirectories() const { return canCreateDirectories_; }
    void setCanCreateDirectories(bool v) { canCreateDirectories_ = v; }
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string s) { prompt_ = std::move(s); }
    const std::string& title() const { return title_; }
    void setTitle(std::string s) { title_ = std::move(s); }
    const std::string& message() const { return message_; }
    void setMessage(std::string s) { message_ = std::move(s); }

    // The chosen location, once the panel ended with OK.
    const std::optional<std::filesystem::path>& URL() const { return url_; }

    void beginSheetModalForWindow(std::shared_ptr<Window> window, std::function<void(ModalResponse)> completion);
    void beginWithCompletionHandler(std::function<void(ModalResponse)> completion);

    // The window the panel is a sheet of; none when it stands free.
    std::shared_ptr<Window> sheetParent() const { return sheetParent_.lock(); }
    bool isSheet() const { return isSheet_; }
    bool isRunning() const { return static_cast<bool>(completion_); }

    // For presenters: ends the panel; later calls do nothing.
    void finish(ModalResponse response, std::optional<std::filesystem::path> url);

    using Presenter = std::function<void(const std::shared_ptr<SavePanel>&)>;
    // Without a presenter a panel ends cancelled on a later loop turn.
    static void setPresenter(Presenter presenter);

private:
    SavePanel() = default;
    void begin(std::function<void(ModalResponse)> completion);

    std::optional<std::filesystem::path> directoryURL_;
    std::string nameField_;
    std::vector<std::string> allowedContentTypes_;
    bool canCreateDirectories_ = true;
    std::string prompt_, title_, message_;
    std::optional<std::filesystem::path> url_;
    std::weak_ptr<Window> sheetParent_;
    bool isSheet_ = false;
    std::function<void(ModalResponse)> completion_;
};

} // namespace kit
