#ifndef KAVO_FIGURE_MANAGER_H
#define KAVO_FIGURE_MANAGER_H

#include <string>

#include <kavo/kavoresourcemanager.h>
#include <kavo/kavosingleton.h>

namespace kavo {

class Figure;
class Figure_Manager;

extern template class KAVO_API Singleton<Figure_Manager>;

// Builds the figures of "*.figure" files, each filed under the name inside its file.
class KAVO_API Figure_Manager : public Resource_Manager, public Singleton<Figure_Manager> {
public:
    Figure_Manager();
    ~Figure_Manager() override;

    static Figure_Manager* singleton();

    Figure* get_figure(const std::string& name);

protected:
    Resource* create_resource_impl(const std::string& name, const std::string& group) override;
};

}

#endif
