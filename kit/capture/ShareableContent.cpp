/*
 * Asks the backend for the shareable windows on the main thread and converts its callback into an
 * awaited result.
 */
#include "kit/capture/ShareableContent.hpp"

#include "kit/backend/Backend.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/dispatch/Completion.hpp"

namespace kit {

Async<ShareableContent> ShareableContent::current() {
    assertMainThread();
    auto completion = Completion<ShareableContent>::make();
    backend::current().requestShareableContent([completion](backend::ShareableContentResult result) {
        // The result holds either the window list or an Error; the error is rethrown to the
        // awaiter by way of the completion.
        if (auto* windows = std::get_if<std::vector<ShareableWindow>>(&result)) {
            completion->resolve(ShareableContent(std::move(*windows)));
        } else {
            completion->fail(std::get<Error>(std::move(result)));
        }
    });
    auto value = completion->value();
    co_return co_await value;
}

} // namespace kit
