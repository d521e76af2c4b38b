#pragma once
// Makes the Bullet constraint for a joint component and keeps its limits up to date.
#include <memory>

class btRigidBody;
class btTypedConstraint;

namespace wc {
class Joint;
}

namespace wc::physics_detail {

struct JointRecord;

// `connected` null joins the body to the world. Frames come from the bodies' current poses.
std::unique_ptr<btTypedConstraint> BuildConstraint(const Joint& joint, btRigidBody& own, btRigidBody* connected);
// Applies the joint's limits when they differ from those last applied.
void ApplyJointLimits(const Joint& joint, btTypedConstraint& constraint, JointRecord& record);

}  // namespace wc::physics_detail
