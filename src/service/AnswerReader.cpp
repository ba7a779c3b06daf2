/*
 * Holds the two-worker pool, built on the first call to Pool.
 */
#include "service/AnswerReader.h"

namespace answer_reader {

platform::WorkerPool& Pool() {
    static platform::WorkerPool pool(2);
    return pool;
}

}  // namespace answer_reader
