#pragma once
// The core's types by name only, for headers that pass them by pointer or reference: include
// this instead of the header that defines a type, and the full header where it is used.
//
//   Object, Ref<T>, Component, GameObject, Transform, World, Time, Random, Screen, Instances,
//   SceneManager, SceneDef, Prefab, Subsystem, Routine, FieldTable, OperationTable

namespace ef {

class Object;
template <class T>
class Ref;
class Component;
class GameObject;
class Transform;
class World;
class Time;
class Random;
struct Screen;
class Instances;
class SceneManager;
struct SceneDef;
struct Prefab;
class Subsystem;
class Routine;
class FieldTable;
class OperationTable;

}  // namespace ef
