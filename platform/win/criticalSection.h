// Critical sections of the Windows kernel: recursive locks over std::recursive_mutex.
#pragma once

struct CRITICAL_SECTION {
    void* implementation = nullptr;
};

void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
