#ifndef VORLAN_APPLICATION_H
#define VORLAN_APPLICATION_H

#include "ExampleApplication.h"

// Placeholder until the flight demo lands: an empty scene.
class VorlanApplication : public ExampleApplication
{
protected:
    void createScene() override {}
};

#endif
