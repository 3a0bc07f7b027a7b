#pragma once

namespace kv::shell {

// The kinds of numbered documents and their registers.
enum class RegisterKind {
    Correspondence,  // kvkor in swrko
    Purchase,        // zadok in swrza
    OtherDocuments,  // kvupo in swrup
    Scheduler,       // kvter in swrte
    Cash,            // kadok in swrka (the suite's cash program)
};

}  // namespace kv::shell
