#include "common_interface/vorn_error_codes.h"

namespace kesh {
namespace common_interface {

namespace {

// Indexed by value for the dense range starting at VORN_OK.
constexpr const char* kDenseTexts[] = {
    "成功",                                  // VORN_OK
    "状态错误",                              // VORN_BAD_STATE
    "规划队列满",                            // VORN_QUEUE_FULL
    "上一条指令正在执行中",                  // VORN_BUSY
    "超时",                                  // VORN_TIMEOUT
    "参数无效",                              // VORN_INVL_ARGUMENT
    "接口未实现",                            // VORN_NOT_IMPLETEMENT
    "",                                      // VORN_NO_ACCESS
    "连接被拒绝",                            // VORN_CONN_REFUSED
    "",                                      // VORN_CONN_RESET
    "正在执行中",                            // VORN_INPROGRESS
    "input/output error",                    // VORN_EIO
    "",                                      // VORN_NOBUFFS
    "本次请求被忽略",                        // VORN_REQUEST_IGNORE
    "运动规划算法错误",                      // VORN_ALGORITHM_PLAN_FAILED
    "接口版本不匹配",                        // VORN_VERSION_INCOMPAT
    "输入参数维数不对",                      // VORN_DIMENSION_ERR
    "输入的配置可能会奇异",                  // VORN_SINGULAR_ERR
    "输入的位置边界超过极限范围",            // VORN_POS_BOUND_ERR
    "初始位置输入不合理",                    // VORN_INIT_POS_ERR
    "包络体设置错误",                        // VORN_ELP_SETTING_ERR
    "轨迹生成失败",                          // VORN_TRAJ_GEN_FAIL
    "轨迹自碰撞",                            // VORN_TRAJ_SELF_COLLISION
    "逆解计算不收敛，计算出错",              // VORN_IK_NO_CONVERGE
    "逆解计算超出机器人最大限制",            // VORN_IK_OUT_OF_RANGE
    "逆解输入配置存在错误",                  // VORN_IK_CONFIG_DISMATCH
    "逆解雅可比矩阵计算失败",                // VORN_IK_JACOBIAN_FAILED
    "目标点存在解析解，但均不满足选解条件",  // VORN_IK_NO_SOLU
    "逆解返回未知类型错误",                  // VORN_IK_UNKOWN_ERROR
};
static_assert(sizeof(kDenseTexts) / sizeof(kDenseTexts[0]) == VORN_IK_UNKOWN_ERROR + 1,
              "one text per value from VORN_OK to VORN_IK_UNKOWN_ERROR");

}  // namespace

const char* returnValue2Str(int value) {
  if (value >= VORN_OK && value <= VORN_IK_UNKOWN_ERROR) {
    return kDenseTexts[value];
  }
  if (value == VORN_ERR_UNKOWN) {
    return "Unkown error occurred.";
  }
  return nullptr;
}

}  // namespace common_interface
}  // namespace kesh
