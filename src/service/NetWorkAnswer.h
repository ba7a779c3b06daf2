#pragma once
// Shared by the service client's source files: reading a successful answer into its record.
#include <string>
#include <utility>

#include "service/HttpAwait.h"

#include "service/JsonModule.h"
#include "service/NetWork.h"

namespace network_detail {
// The error panel's text when a successful answer does not read as its record.
const std::string& UnreadableAnswerText();
}  // namespace network_detail

template <class R>
NetWork::Answer<R> NetWork::ReadAnswer(std::string_view operation,
                                       const platform::HttpResponse& response) {
    auto answer = std::make_shared<R>();
    std::string why;
    if (JsonModule::Read(response.body, *answer, &why)) return answer;
    LogError(std::string(operation) + ": " + why);
    SetText(errorUI, network_detail::UnreadableAnswerText());
    SetShown(errorObj, true);
    return nullptr;
}

template <class R>
host::Task NetWork::RunQuery(Query query, std::function<void(Answer<R>)> onAnswer) {
    if (query.inLoadingIndicator) SetShown(inLoading, true);
    if (!query.logFirst.empty()) Log(query.logFirst);
    const auto response =
        co_await HttpAwait(BuildRequest(query.method, query.path, query.fields, query.limit));
    if (!response.Ok()) {
        ShowRequestError(query.path, response.errorText);
        co_return;
    }
    Answer<R> answer = ReadAnswer<R>(query.path, response);
    if (!answer) co_return;
    if (onAnswer) onAnswer(std::move(answer));
    if (query.inLoadingIndicator) SetShown(inLoading, false);
}
