#pragma once
#include "shell/MonoSingleton.h"

// Runs request tasks for code that has no component of its own (the image downloader).
class TaskManager : public MonoSingleton<TaskManager> {};
