#ifndef CHARACTER_H
#define CHARACTER_H

// The base of controllable characters. Nothing calls update yet; it is the
// hook through which a character would drive itself.
class Character
{
public:
    virtual void update() {}
};

#endif
