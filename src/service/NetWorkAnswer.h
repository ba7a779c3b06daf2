#pragma once
// Shared by the service client's source files: taking an answer read off the main thread, the
// query task, and the scope of a request that holds `loading`.
#include <algorithm>
#include <string>
#include <utility>

#include "host/Time.h"
#include "service/AnswerReader.h"
#include "service/HttpAwait.h"
#include "service/JsonModule.h"
#include "service/NetWork.h"

namespace network_detail {
// The error panel's text when a successful answer does not read as its record.
const std::string& UnreadableAnswerText();
}  // namespace network_detail

// Registers a request with the cancel control for as long as the task waits (also when the
// task is destroyed with the instance).
class NetWork::LoadingWaitScope {
  public:
    explicit LoadingWaitScope(std::shared_ptr<std::vector<std::shared_ptr<LoadingWait>>> list)
        : list_(std::move(list)), wait_(std::make_shared<LoadingWait>()) {
        wait_->since = host::Time::time();
        list_->push_back(wait_);
    }
    ~LoadingWaitScope() { std::erase(*list_, wait_); }
    LoadingWaitScope(const LoadingWaitScope&) = delete;
    LoadingWaitScope& operator=(const LoadingWaitScope&) = delete;

    std::shared_ptr<const bool> flag() const { return wait_->abandoned; }
    bool abandoned() const { return *wait_->abandoned; }

  private:
    std::shared_ptr<std::vector<std::shared_ptr<LoadingWait>>> list_;
    std::shared_ptr<LoadingWait> wait_;
};

template <class R>
NetWork::Answer<R> NetWork::TakeAnswer(std::string_view operation, AnswerRead<R>&& read) {
    for (const std::string& note : read.notes) LogError(std::string(operation) + ": " + note);
    if (read.record) return std::move(read.record);
    LogError(std::string(operation) + ": " + read.error);
    SetText(errorUI, network_detail::UnreadableAnswerText());
    SetShown(errorObj, true);
    return nullptr;
}

template <class R>
host::Task NetWork::RunQuery(Query query, std::function<void(Answer<R>)> onAnswer) {
    if (query.inLoadingIndicator) SetShown(inLoading, true);
    if (!query.logFirst.empty()) Log(query.logFirst);
    auto response =
        co_await HttpAwait(BuildRequest(query.method, query.path, query.fields, query.limit));
    if (!response.Ok()) {
        ShowRequestError(query.path, response.errorText);
        co_return;
    }
    Answer<R> answer =
        TakeAnswer<R>(query.path, co_await ReadAnswerOffThread<R>(std::move(response.body)));
    if (!answer) co_return;
    if (onAnswer) onAnswer(std::move(answer));
    if (query.inLoadingIndicator) SetShown(inLoading, false);
}
