#pragma once
// Reads a service answer into its record on a worker thread, so that no answer stalls a frame:
//
//   AnswerRead<JsonData::ThreeData> read = co_await ReadAnswerOffThread<JsonData::ThreeData>(
//       std::move(response.body));
//
// The request task waits (the frame loop goes on) and resumes on the main thread with the
// record already read, or with the reason it could not be read. The reader touches no session
// state; the record belongs to the task once it resumes. Reading is bounded as the codec
// bounds it (json_codec::ReadLimits).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/Task.h"
#include "platform/WorkerPool.h"
#include "service/JsonModule.h"

template <class R>
struct AnswerRead {
    std::shared_ptr<R> record;       // null when the answer did not read
    std::string error;               // why it did not read
    std::vector<std::string> notes;  // list elements left out (see JsonModule::Read)
};

namespace answer_reader {
// The workers that read answers: a pool of their own, so that answers never queue behind
// downloads.
platform::WorkerPool& Pool();
}  // namespace answer_reader

template <class R>
host::Completion<AnswerRead<R>> ReadAnswerOffThread(std::string body) {
    host::Completion<AnswerRead<R>> done;
    auto text = std::make_shared<std::string>(std::move(body));
    auto job = [done, text] {
        AnswerRead<R> read;
        auto record = std::make_shared<R>();
        if (JsonModule::Read(*text, *record, &read.error, &read.notes))
            read.record = std::move(record);
        done.Set(std::move(read));
    };
    // A pool that no longer takes work (the program is ending): read here.
    if (!answer_reader::Pool().Submit(job)) job();
    return done;
}
